/*
 * Builds the clone brush's floating panel and carries its settings to the clone tool. While a
 * slider is dragged only its number field follows; on release, or when a field fires its action, a
 * handler passes the value to applyToolProperties, which writes it to the tool, brings slider and
 * field into line and rebuilds the brush mask. Size changes made by key enter the same way,
 * through a callback the constructor registers with CCloneTool and the destructor takes back. The
 * feather handlers redraw the preview last, because it reads the softness back from the tool.
 */
#include "FOLMacTouchUpPropertiesController.h"

#include "CCloneTool.h"
#include "CDrawTool.h"
#include "FOLMacEnhancementController.h"
#include "FOLPaletteKeys.h"

#include "FOLFormatters.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSteppedFields.h"
#include "TECustomSlider.h"
#include "TEDrawGradient.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {
// Looked up on each call, never stored; null when no clone tool is registered or the tool found is
// of another class, so callers have to check.
CCloneTool* cloneTool() { return dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone)); }
} // namespace

// The start values go to the controls only; nothing is applied to the tool here. The panel has no
// Qt parent, so its creator has to delete it, and the child controls go with it.
FOLMacTouchUpPropertiesController::FOLMacTouchUpPropertiesController(FOLMacEnhancementController& app)
    : QWidget(nullptr, Qt::Tool)
    , m_app(app)
{
    setObjectName(QStringLiteral("FOLMacTouchUpProperties"));
    setWindowTitle(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_TOUCHUP_TITLE")));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f, 1));
    setPalette(grey);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(4);

    struct Row {
        const char* label;
        int min, max, start;
        // Addresses of the member pointers, so that one loop can fill m_otlBrushSize and its
        // siblings from the table.
        TECustomSlider** slider;
        FOLMac_Edtr_TextField** field;
        // Digits the field takes: 4 for a maximum of 1000, 3 for 100.
        int chars;
    };
    const Row rows[] = {
        {"Brush Size", 1, 1000, 50, &m_otlBrushSize, &m_otltxtBrush, 4},
        {"Feather", 0, 100, 50, &m_otlFeather, &m_otltxtFeather, 3},
        {"Opacity", 0, 100, 100, &m_otlOpacity, &m_otltxtOpacity, 3},
    };
    int line = 0;
    for (const Row& r : rows) {
        const QString text = FOLMac_Edtr_Alert::text(QString::fromLatin1(r.label));
        auto* label = new QLabel(text, this);
        auto* slider = new TECustomSlider(this);
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(r.min, r.max);
        slider->setIntValue(r.start);
        slider->setSliderAttributes(QColor::fromRgbF(1, 0, 0, 1), QColor::fromRgbF(1, 0, 0, 1), float(r.start));
        slider->setToolTip(text);
        slider->setMinimumWidth(140);
        // A QLineEdit does not take ownership of its validator, so the panel is made the parent.
        // Each row needs its own because the digit limit differs.
        auto* formatter = new FOLMac_Edtr_IntFormatter(this);
        formatter->hasNegative(false);
        formatter->setMaxCharsAllowed(r.chars);
        auto* field = new FOLMac_Edtr_TextField(this);
        field->setValidator(formatter);
        field->setMyState(float(r.min), float(r.max), 1, false);
        field->setIntValue(r.start);
        field->setFixedWidth(48);
        *r.slider = slider;
        *r.field = field;
        grid->addWidget(label, line, 0);
        grid->addWidget(slider, line, 1);
        grid->addWidget(field, line, 2);
        // Keeps the number current during a drag without touching the tool; the mask is rebuilt
        // once, by the release handlers connected below.
        connect(slider, &TECustomSlider::sliderAction, this, [slider, field] { field->setIntValue(slider->value()); });
        ++line;
    }
    using T = FOLMacTouchUpPropertiesController;
    // These connections have to follow the loop: the members are null until it has run.
    connect(m_otlBrushSize, &TECustomSlider::mouseUpOnSlider, this, &T::onSliderMouseUpBrushSize);
    connect(m_otlFeather, &TECustomSlider::mouseUpOnSlider, this, &T::onSliderMouseUpFeather);
    connect(m_otlOpacity, &TECustomSlider::mouseUpOnSlider, this, &T::onSliderMouseUpOpacity);
    connect(m_otltxtBrush, &FOLMac_Edtr_TextField::action, this, &T::onBrushSize);
    connect(m_otltxtFeather, &FOLMac_Edtr_TextField::action, this, &T::onFeather);
    connect(m_otltxtOpacity, &FOLMac_Edtr_TextField::action, this, &T::onOpacity);

    m_otlAlign = new QCheckBox(this);
    m_otlAlign->setChecked(true);
    m_otlTalign = new QPushButton(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ALIGNMENT")), this);
    m_otlTalign->setFlat(true);
    m_otlTalign->setToolTip(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ALIGNMENT")));
    connect(m_otlAlign, &QCheckBox::clicked, this, &T::onAlign);
    // click() toggles the box and emits clicked, so pressing the caption runs onAlign just as
    // pressing the box does.
    connect(m_otlTalign, &QPushButton::clicked, m_otlAlign, &QCheckBox::click);
    auto* alignRow = new QHBoxLayout;
    alignRow->addWidget(m_otlAlign);
    alignRow->addWidget(m_otlTalign);
    alignRow->addStretch();
    grid->addLayout(alignRow, line++, 0, 1, 3);

    m_otlBrushImg = new QLabel(this);
    m_otlBrushImg->setFixedSize(64, 64);
    grid->addWidget(m_otlBrushImg, 0, 3, 3, 1, Qt::AlignCenter);
    FOLKeepPaletteKeysForTheDocument(this, {m_otltxtBrush, m_otltxtFeather, m_otltxtOpacity});

    // A key change of the brush size goes through the panel's own apply.
    CCloneTool::setSizeApplier([this](int size) {
        // Moves the slider even when applyToolProperties returns early for a tool without an
        // image.
        m_otlBrushSize->setIntValue(size);
        applyToolProperties(kBrushSize, size);
    });
}

FOLMacTouchUpPropertiesController::~FOLMacTouchUpPropertiesController()
{
    // The callback holds a bare this, so it must not stay registered once the panel is gone.
    CCloneTool::setSizeApplier(nullptr);
    // The controls go after the panel's own part: none of them may reach it then.
    for (QObject* control : std::initializer_list<QObject*>{m_otlBrushSize, m_otlFeather, m_otlOpacity, m_otltxtBrush,
                                                            m_otltxtFeather, m_otltxtOpacity, m_otlAlign, m_otlTalign})
        control->disconnect(this);
}

FOLMacTouchUpPropertiesController* FOLMacTouchUpPropertiesController::sharedTouchUpPropertiesController()
{
    FOLMacEnhancementController* app = FOLMacEnhancementController::shared();
    return app ? app->touchUpPanel() : nullptr;
}

void FOLMacTouchUpPropertiesController::applyToolProperties(int property, int value)
{
    CCloneTool* tool = cloneTool();
    if (!tool || !tool->hasImage())
        return;
    switch (property) {
    case kBrushSize:
        // The size is kept in the tool and in the panel. The mask below is built from the panel's
        // copy, so both have to change together.
        tool->m_nBrushSize = value;
        m_nBrushSize = value;
        m_otlBrushSize->setIntValue(value);
        m_otltxtBrush->setIntValue(value);
        break;
    case kOpacity:
        tool->m_nOpacity = value;
        m_otltxtOpacity->setIntValue(value);
        m_otlOpacity->setIntValue(value);
        break;
    case kSoftness:
        tool->m_nSoftness = float(value);
        m_otltxtFeather->setIntValue(value);
        m_otlFeather->setIntValue(value);
        break;
    case kAlign:
        // Only the tool is written: in onAlign the value has just come from the check box.
        tool->m_blAlign = value != 0;
        break;
    default:
        return;
    }
    // Runs after every accepted property. A feather change before any size change builds a 50 by
    // 50 mask, from the initial m_nBrushSize.
    tool->makeBrushAlpha(m_nBrushSize, m_nBrushSize);
}

void FOLMacTouchUpPropertiesController::onSliderMouseUpBrushSize()
{
    m_otltxtBrush->setIntValue(m_otlBrushSize->value());
    applyToolProperties(kBrushSize, m_otlBrushSize->value());
}

void FOLMacTouchUpPropertiesController::onSliderMouseUpOpacity()
{
    m_otltxtOpacity->setIntValue(m_otlOpacity->value());
    applyToolProperties(kOpacity, m_otlOpacity->value());
}

void FOLMacTouchUpPropertiesController::onSliderMouseUpFeather()
{
    m_otltxtFeather->setIntValue(m_otlFeather->value());
    applyToolProperties(kSoftness, m_otlFeather->value());
    drawBrushImage();
}

void FOLMacTouchUpPropertiesController::onBrushSize()
{
    // A typed 0 becomes 1 and 5000 becomes 1000; applyToolProperties does no range check itself,
    // but writes the bounded number back into the field.
    applyToolProperties(kBrushSize, std::clamp(m_otltxtBrush->intValue(), 1, 1000));
}

void FOLMacTouchUpPropertiesController::onOpacity()
{
    applyToolProperties(kOpacity, std::clamp(m_otltxtOpacity->intValue(), 0, 100));
}

void FOLMacTouchUpPropertiesController::onFeather()
{
    applyToolProperties(kSoftness, std::clamp(m_otltxtFeather->intValue(), 0, 100));
    drawBrushImage();
}

void FOLMacTouchUpPropertiesController::onAlign() { applyToolProperties(kAlign, m_otlAlign->isChecked() ? 1 : 0); }

void FOLMacTouchUpPropertiesController::drawBrushImage()
{
    const int w = m_otlBrushImg->width(), h = m_otlBrushImg->height();
    if (w <= 0 || h <= 0)
        return;
    const CCloneTool* tool = cloneTool();
    const float softness = tool ? tool->m_nSoftness : 50.0f;
    // Width of the soft ring in preview pixels. For the 64 pixel label, feather 50 gives k = 16
    // and a gradient radius of 32 - 16 = 16; feather 100 gives 32 and radius 0; feather 0 is
    // raised to 1, radius 31.
    int k = int(softness / 100.0f * float(w) / 2.0f);
    if (k == 0)
        k = 1;
    QImage preview(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, and the translucent fills below blend with
    // whatever is there.
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    painter.fillRect(preview.rect(), QColor::fromRgbF(0, 0, 0, 0.4f));
    const TEDrawGradient gradient =
        TEDrawGradient::gradientWithBeginningColor(QColor::fromRgbF(0, 0, 0, 0.4f), QColor::fromRgbF(1, 1, 1, 0.6f));
    gradient.radialFillRect(painter, QRectF(0, 0, w, h), w / 2 - k);
    painter.end();
    m_otlBrushImg->setPixmap(QPixmap::fromImage(preview));
}
