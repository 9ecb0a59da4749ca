/*
 * Builds and runs the three manual adjustment pages: levels with a histogram, tone curves and
 * colour balance. A page keeps its own settings for each channel or tone range, while its sliders
 * and fields show just the selected one. An accepted change is stored in those settings, and the
 * controller's applyManualAdjustments then makes the photo anew. The curve page leaves drawing and
 * mouse work to one BSPCurve per channel and listens to its signals. In all three pages doReset
 * puts settings and controls back without applying them, so a caller that wants the photo to
 * follow must apply them afterwards, as onResetAll does.
 */
#include "FOLMac_Edtr_Controls.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_Gamma.h"

#include "FOLFormatters.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The cutoff serves twice, as the slider's colour attribute and as its starting value, so a new
// slider stands at its neutral position. It has no parent yet; the layout it is put into gives it
// one.
TECustomSlider* makeSlider(int min, int max, float cutoff)
{
    auto* slider = new TECustomSlider;
    slider->setRange(min, max);
    slider->setSliderAttributes(QColor(255, 0, 0), QColor(255, 0, 0), cutoff);
    slider->setContinuos();
    slider->setIntValue(static_cast<int>(cutoff));
    return slider;
}

FOLuBitmapButton* resetButton(const char* strip, const char* tip)
{
    auto* b = new FOLuBitmapButton(QString::fromLatin1(strip));
    b->setButtonType(FOLuBitmapButton::Push);
    b->setToolTip(FOLMac_Edtr_Alert::text(QString::fromLatin1(tip)));
    b->setFixedSize(b->sizeHint());
    return b;
}

// The row of the two reset buttons that closes every adjustment page.
QHBoxLayout* resetRow(FOLuBitmapButton*& reset, FOLuBitmapButton*& resetAll)
{
    // The buttons come back through the two references because each page connects and enables them
    // itself. They and the row have no owner until the caller adds the row to its page's layout.
    reset = resetButton("Reset", "Reset");
    resetAll = resetButton("ResetAll", "ResetAll");
    auto* row = new QHBoxLayout;
    row->addWidget(reset);
    row->addWidget(resetAll);
    row->addStretch();
    return row;
}

// The order of the entries is a contract: index 0 is RGB, then red, green and blue. The same
// number indexes the histogram data, the histogram colours and the stack of curves, so a reordered
// entry would edit another channel.
QComboBox* channelPopUp()
{
    auto* box = new QComboBox;
    box->addItems({QStringLiteral("RGB"), FOLMac_Edtr_Alert::text("Red"), FOLMac_Edtr_Alert::text("Green"),
                   FOLMac_Edtr_Alert::text("Blue")});
    return box;
}

// The key is looked up in the text table before it is shown. Callers settle the corrected value
// themselves; the alert returns nothing to them.
void rangeAlert(QWidget* parent, const char* key) { FOLMac_Edtr_Alert::run(parent, FOLMac_Edtr_Alert::text(key), {"OK"}); }
} // namespace

// --- histogram ---------------------------------------------------------------------------------

FOLHistogram::FOLHistogram(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
}

// Keeps the pointer and copies nothing, so the data must outlive its use here. Call it again after
// the counts change: the call is also what asks for the repaint.
void FOLHistogram::setData(const FOLMac_Edtr_Histogramdata* data, int channel)
{
    m_data = data;
    m_channel = channel;
    update();
}

void FOLHistogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QColor colours[4] = {Qt::black, Qt::red, Qt::green, Qt::blue};
    const QColor colour = colours[std::clamp(m_channel, 0, 3)];
    painter.setPen(QPen(colour, 1.1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_data || m_data->high_input_freq[m_channel] <= 0)
        return;
    // The frequency held in high_input_freq is scaled to the full inner height, and rounding up
    // keeps rare tones visible. With an inner height of 100 and a high frequency of 5000, scale is
    // 50: a count of 5000 draws 100 pixels, and a count of 1 gives 0.02, drawn as 1.
    const double h = height() - 2;
    const double scale = m_data->high_input_freq[m_channel] / h;
    QPainterPath path;
    for (int i = 0; i < 256; ++i) {
        const double y = std::ceil(m_data->freq[m_channel][i] / scale);
        // One vertical line per tone, shifted right by 1 to clear the left border. Widget y grows
        // downwards, so the bar's height is subtracted from the bottom line.
        path.moveTo(1 + i, height() - 1);
        path.lineTo(1 + i, height() - 1 - y);
    }
    painter.drawPath(path);
}

// --- levels --------------------------------------------------------------------------------------

FOLMac_Edtr_LevelControl::FOLMac_Edtr_LevelControl(FOLMac_Edtr_Controller* controller)
    : m_controller(controller)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(FOLMac_Edtr_Alert::text("IDS_LEVEL_CHANNEL")));
    m_selection = channelPopUp();
    top->addWidget(m_selection, 1);
    layout->addLayout(top);
    m_levels = new FOLHistogram;
    layout->addWidget(m_levels, 0, Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    const char* labels[5] = {"IDS_LEVEL_LOWINPUT", "IDS_LEVEL_HIGHINPUT", "IDS_LEVEL_LOWOUTPUT", "IDS_LEVEL_HIGHOUTPUT",
                             "IDS_LEVEL_GAMMA"};
    // Starting values for low input, high input, low output, high output and gamma. This order is
    // the index used throughout the class, and onSetValue repeats the same numbers, so the two
    // lists must change together.
    const float cutoffs[5] = {0, 255, 0, 255, -500};
    for (int i = 0; i < 5; ++i) {
        m_sliders[i] = i < 4 ? makeSlider(0, 255, cutoffs[i]) : makeSlider(-1000, 0, cutoffs[i]);
        m_fields[i] = new FOLMac_Edtr_TextField;
        m_fields[i]->setFixedWidth(48);
        if (i < 4) {
            auto* formatter = new FOLMac_Edtr_IntFormatter(m_fields[i]);
            formatter->hasNegative(false);
            // Three characters are enough for 255 but also let 999 through, which is why
            // onLevelEdited still checks the range.
            formatter->setMaxCharsAllowed(3);
            m_fields[i]->setValidator(formatter);
            m_fields[i]->setMyState(0, 255, 1, false);
            connect(m_sliders[i], &TECustomSlider::sliderAction, this, [this, i] { onLevelSlider(i); });
            connect(m_fields[i], &FOLMac_Edtr_TextField::action, this, [this, i] { onLevelEdited(i); });
        } else {
            auto* formatter = new FOLMac_Edtr_DecFormatter(m_fields[i]);
            formatter->setSeparator(QStringLiteral("."));
            m_fields[i]->setValidator(formatter);
            connect(m_sliders[i], &TECustomSlider::sliderAction, this, [this] { onGammaSlider(); });
            connect(m_fields[i], &FOLMac_Edtr_TextField::action, this, [this] { onGammaEdited(); });
        }
        grid->addWidget(new QLabel(FOLMac_Edtr_Alert::text(QString::fromLatin1(labels[i]))), i, 0);
        grid->addWidget(m_sliders[i], i, 1);
        grid->addWidget(m_fields[i], i, 2);
    }
    layout->addLayout(grid);
    layout->addLayout(resetRow(m_reset, m_resetAll));
    layout->addStretch();
    // QComboBox emits activated only for a choice made by the user, so onSelectionChanged can call
    // setCurrentIndex on the same box without calling itself again.
    connect(m_selection, &QComboBox::activated, this, [this](int c) { onSelectionChanged(c); });
    connect(m_reset, &QAbstractButton::clicked, this, [this] { onReset(); });
    connect(m_resetAll, &QAbstractButton::clicked, this, [this] { onResetAll(); });
    // Runs only now because it writes to all five sliders and fields, which must exist first.
    onSetValue();
    m_levels->setData(&m_histdata, 0);
}

void FOLMac_Edtr_LevelControl::setControls(bool enable)
{
    for (int i = 0; i < 5; ++i) {
        m_sliders[i]->setEnabled(enable);
        m_fields[i]->setEnabled(enable);
    }
    m_selection->setEnabled(enable);
    m_reset->setEnabled(enable);
    m_resetAll->setEnabled(enable);
}

// Sets the controls and the accepted positions only. The stored channel values and the photo stay
// as they are until OnCopyData takes the sliders over, or, in doReset, until InitData resets the
// stored data.
void FOLMac_Edtr_LevelControl::onSetValue()
{
    const int neutral[5] = {0, 255, 0, 255, -500};
    for (int i = 0; i < 5; ++i) {
        m_accepted[i] = neutral[i];
        m_sliders[i]->setIntValue(neutral[i]);
        if (i < 4)
            m_fields[i]->setIntValue(neutral[i]);
    }
    m_fields[4]->setText(QString::number(FOLEdtrCalculateGamma(-500), 'f', 2));
}

// Puts the count off until control returns to the event loop, and several requests before then
// lead to one count. A direct CalcHistData in the meantime clears the flag, so the timer then
// finds nothing left to do.
void FOLMac_Edtr_LevelControl::CalcHistDataLater()
{
    if (m_histogramPending)
        return;
    m_histogramPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_histogramPending)
            CalcHistData();
    });
}

void FOLMac_Edtr_LevelControl::CalcHistData()
{
    m_histogramPending = false;
    // The histogram shows the photo as it is now, not the sum of every count so far.
    m_histdata.clearCounts();
    // Without an open photo nothing is counted after the clearing, so the histogram is drawn from
    // cleared counts rather than those of the photo shown before.
    if (FOLMac_Edtr_Document* d = m_controller->currentDocument(); d && d->activeImage())
        m_histdata.calculateFreq(*d->activeImage());
    m_levels->setData(&m_histdata, m_selection->currentIndex());
}

// Carries the sliders' values to the fields, to the selected channel's settings and on to the
// photo. The sliders are the source, so callers must set them first. The lookup table is rebuilt
// before the controller applies it, and the histogram is counted last because it has to show the
// adjusted photo.
void FOLMac_Edtr_LevelControl::OnCopyData()
{
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setIntValue(m_sliders[i]->value());
    const float gamma = FOLEdtrCalculateGamma(m_sliders[4]->value());
    m_fields[4]->setText(QString::number(gamma, 'f', 2));
    const int c = m_selection->currentIndex();
    m_histdata.low_input_level[c] = m_sliders[0]->value();
    m_histdata.high_input_level[c] = m_sliders[1]->value();
    m_histdata.low_output_level[c] = m_sliders[2]->value();
    m_histdata.high_output_level[c] = m_sliders[3]->value();
    m_histdata.fGamma[c] = gamma;
    m_histdata.CalculateLUT();
    m_controller->applyManualAdjustments();
    CalcHistData();
}

void FOLMac_Edtr_LevelControl::onLevelSlider(int i)
{
    const int value = m_sliders[i]->value();
    // Whole numbers differ by at least 1 or not at all, so this skips actions that leave the value
    // where it was and spares the photo a needless pass.
    if (std::abs(value - m_accepted[i]) >= 1) {
        m_accepted[i] = value;
        OnCopyData();
        if (auto* d = m_controller->currentDocument())
            d->updateChangeCount(0);
    } else {
        m_sliders[i]->setIntValue(m_accepted[i]);
    }
}

void FOLMac_Edtr_LevelControl::onGammaSlider()
{
    const int value = m_sliders[4]->value();
    // Gamma moves in steps of at least 3 positions out of its 1000. From an accepted -500, a
    // slider at -498 is put back to -500, while one at -497 is taken.
    if (std::abs(value - m_accepted[4]) >= 3) {
        m_accepted[4] = value;
        OnCopyData();
        if (auto* d = m_controller->currentDocument())
            d->updateChangeCount(0);
    } else {
        m_sliders[4]->setIntValue(m_accepted[4]);
        m_fields[4]->setText(QString::number(FOLEdtrCalculateGamma(m_accepted[4]), 'f', 2));
    }
}

void FOLMac_Edtr_LevelControl::onLevelEdited(int i)
{
    const QString text = m_fields[i]->text().trimmed();
    // An empty field means the neutral value: 255 for the two high levels (1 and 3), 0 for the two
    // low ones. Text that is no number becomes 0 through toInt. An entry of 300 is corrected to
    // 255 in the field before the alert comes up.
    int v = text.isEmpty() ? (i == 1 || i == 3 ? 255 : 0) : text.toInt();
    if (v > 255) {
        m_fields[i]->setIntValue(255);
        rangeAlert(this, "Error0to255");
        v = 255;
    } else if (v < 0) {
        m_fields[i]->setIntValue(0);
        rangeAlert(this, "Error0to255");
        v = 0;
    }
    // Nothing is applied when both the accepted value and the slider already agree. The field is
    // still rewritten, so an emptied field or 007 shows the plain number again.
    if (v == m_accepted[i] && m_sliders[i]->value() == v) {
        m_fields[i]->setIntValue(v);
        return;
    }
    m_sliders[i]->setIntValue(v);
    m_accepted[i] = v;
    OnCopyData();
    if (auto* d = m_controller->currentDocument())
        d->updateChangeCount(0);
}

void FOLMac_Edtr_LevelControl::onGammaEdited()
{
    const QString text = m_fields[4]->text().trimmed();
    // An empty field stands for gamma 1, which changes nothing. Anything else is held between 0.1
    // and 9.99: typing 12 gives an alert and 9.99, and text that is no number reads as 0 and ends
    // at 0.1.
    float g = text.isEmpty() ? 1.0f : text.toFloat();
    if (g > 9.99f) {
        rangeAlert(this, "Error0.1to9.99");
        g = 9.99f;
    } else if (g < 0.1f) {
        rangeAlert(this, "Error0.1to9.99");
        g = 0.1f;
    }
    // The typed gamma is turned into a whole slider position, and the field then shows the gamma
    // of that position. It may therefore differ a little from what was typed.
    const int position = FOLEdtrGammaPosition(g);
    if (position == m_accepted[4] && m_sliders[4]->value() == position) {
        m_fields[4]->setText(QString::number(FOLEdtrCalculateGamma(position), 'f', 2));
        return;
    }
    m_sliders[4]->setIntValue(position);
    m_accepted[4] = position;
    OnCopyData();
    if (auto* d = m_controller->currentDocument())
        d->updateChangeCount(0);
}

// Loads a channel's stored settings into the controls and leaves the photo alone. The accepted
// positions have to follow too. If red's low input is 40 and the accepted value stayed at RGB's 0,
// dragging red back to 0 would look like no change, and red would keep its 40.
void FOLMac_Edtr_LevelControl::onSelectionChanged(int c)
{
    if (c < 0 || c > 3)
        return;
    m_selection->setCurrentIndex(c);
    const int values[4] = {m_histdata.low_input_level[c], m_histdata.high_input_level[c],
                           m_histdata.low_output_level[c], m_histdata.high_output_level[c]};
    for (int i = 0; i < 4; ++i) {
        m_sliders[i]->setIntValue(values[i]);
        m_fields[i]->setIntValue(values[i]);
        m_accepted[i] = values[i];
    }
    float applied = 1.0f;
    m_accepted[4] = FOLEdtrGammaPosition(m_histdata.fGamma[c], &applied);
    m_sliders[4]->setIntValue(m_accepted[4]);
    m_fields[4]->setText(QString::number(applied, 'f', 2));
    m_levels->setData(&m_histdata, c);
}

// Resets the selected channel alone: OnCopyData stores the neutral sliders under the current
// index, and the other channels keep their settings.
void FOLMac_Edtr_LevelControl::onReset()
{
    onSetValue();
    OnCopyData();
}

void FOLMac_Edtr_LevelControl::onResetAll()
{
    // The answer is the index of the button, so 0 is Yes; any other result leaves everything as it
    // was.
    if (FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text("4100:Reset"), {"Yes", "No"}) != 0)
        return;
    doReset();
    OnCopyData();
}

void FOLMac_Edtr_LevelControl::doReset()
{
    onSetValue();
    // Must come before onSelectionChanged(0), which fills the controls from this data and would
    // otherwise bring the old settings back.
    m_histdata.InitData();
    // A photo just opened or stepped to is drawn first; its histogram follows.
    CalcHistDataLater();
    onSelectionChanged(0);
}

void FOLMac_Edtr_LevelControl::onEditDialog()
{
    CalcHistData();
    onSetValue();
    OnCopyData();
}

// --- curve view ------------------------------------------------------------------------------------

BSPCurve::BSPCurve(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    // One pixel per tone value in both directions, so widget coordinates are curve coordinates
    // without scaling; only y is turned over. Focus on a click is what lets the Delete key reach
    // keyPressEvent.
    setFixedSize(256, 256);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
}

// Emits no curveChanged, so the page can reset all four curves and then have the photo made once
// instead of four times.
void BSPCurve::resetCurve()
{
    m_model.reset();
    m_iActiveptIndex = -1;
    m_iDisplayindex = 0;
    update();
}

void BSPCurve::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(m_color, 0));
    for (int i = 0; i <= 4; ++i) {
        // The grid stands at 0, 64, 128 and 192; the fifth line would fall at 256, outside the
        // square, and is drawn at 255.
        const int x = std::min(255, i * 64);
        painter.drawLine(x, 0, x, 255);
        painter.drawLine(0, x, 255, x);
    }
    const QPointF start = m_model.startPoint(), end = m_model.endPoint();
    painter.drawLine(QPointF(0, start.y()), start);
    painter.drawLine(QPointF(255, end.y()), end);
    // The curve as its table maps it: what the photo receives.
    const FOLEdtrTable table = m_model.table();
    QPainterPath path;
    path.moveTo(0, 255 - table[0]);
    for (int x = 1; x < 256; ++x)
        path.lineTo(x, 255 - table[x]);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPath(path);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto points = m_model.allPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        const QPoint p = points[i].toPoint();
        // The list begins with the start point, so interior point 0 is entry 1. Without the test
        // for i > 0, an active index of -1, meaning none, would match entry 0 and mark the start
        // point as active.
        const bool active = i > 0 && static_cast<int>(i) - 1 == m_iActiveptIndex;
        painter.fillRect(QRect(p.x() - 2, p.y() - 2, active ? 5 : 4, active ? 5 : 4), m_color);
    }
}

void BSPCurve::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const QPoint p(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
    m_iCtlPtIndex = -1;
    m_bMax_No_Of_Points = false;
    MouseOnCurve = false;
    m_bStartPtSelected = m_bEndPtSelected = false;
    m_bIsMouseLeave = false;

    // A press exactly on the straight line of an untouched curve puts the first point there.
    bool taken = false;
    if (m_model.interior().empty() && (p.y() == 256 - p.x() || p.y() == 255 - p.x())) {
        m_model.insertPoint(-1, p);
        m_iActiveptIndex = 0;
        taken = true;
        emit curveChanged();
    }
    // Read after the possible insertion above, so the hit test works on the curve as it now runs.
    // A hit is the first sample at most 6 pixels away on both axes.
    const std::vector<QPoint> samples = m_model.samples();
    const auto hit = std::find_if(samples.begin(), samples.end(), [&](QPoint s) {
        return std::abs(p.x() - s.x()) < 7 && std::abs(p.y() - s.y()) < 7;
    });
    // A press away from the curve starts no drag and adds no point. The active point is kept, so
    // Delete can still remove it.
    if (hit == samples.end()) {
        update();
        return;
    }
    MouseOnCurve = m_bMousePressed = true;

    // The insertion anchor: the last interior point the curve passes before the hit.
    const std::vector<QPointF>& interior = m_model.interior();
    const int count = static_cast<int>(interior.size());
    // The last match wins, which yields the neighbour on the left. With two interior points and a
    // press between them the anchor is 0, and the new point becomes number 1; before the first
    // point it stays -1 and the new one becomes number 0.
    for (auto s = samples.begin(); s <= hit; ++s)
        for (int i = 0; i < count; ++i)
            if (QPointF(*s) == interior[i])
                m_iCtlPtIndex = i;
    for (int i = 0; i < count; ++i)
        if (std::abs(p.x() - interior[i].x()) < 5 && std::abs(p.y() - interior[i].y()) < 5) {
            m_iActiveptIndex = i;
            taken = true;
        }
    auto near = [&](QPointF q) { return std::abs(p.x() - q.x()) < 3 && std::abs(p.y() - q.y()) < 3; };
    m_bStartPtSelected = near(m_model.startPoint());
    m_bEndPtSelected = near(m_model.endPoint());
    m_bMax_No_Of_Points = count >= BSPCurveModel::kMaxInteriorPoints;

    // A point is added only when the press took hold of nothing, neither an interior point nor an
    // end. Otherwise the drag that follows moves what was pressed, without a second point beside
    // it.
    if (m_bMax_No_Of_Points)
        activateNearerNeighbour(p);
    else if (!taken && !m_bStartPtSelected && !m_bEndPtSelected && m_model.insertPoint(m_iCtlPtIndex, p)) {
        m_iActiveptIndex = m_iCtlPtIndex + 1;
        emit curveChanged();
    }
    update();
}

void BSPCurve::activateNearerNeighbour(QPoint p)
{
    // A full curve takes no new point: the nearer of the points around the press becomes
    // active instead (the later one on a tie); an end point that is nearer leaves none active.
    const std::vector<QPointF> points = m_model.allPoints();
    // In the full list interior point i stands at i + 1, so an anchor of 2 compares entries 3 and
    // 4. An anchor of -1 gives the start point and the first interior point; the last interior
    // point as anchor gives that point and the end point, so both indexes stay inside the list.
    const int before = m_iCtlPtIndex + 1, after = m_iCtlPtIndex + 2; // indexes into points
    auto dist = [&](int i) {
        const QPointF d = points[i] - QPointF(p);
        return d.x() * d.x() + d.y() * d.y();
    };
    const int winner = dist(before) < dist(after) ? before : after;
    m_iActiveptIndex = winner == 0 || winner == static_cast<int>(points.size()) - 1 ? -1 : winner - 1;
}

void BSPCurve::mouseMoveEvent(QMouseEvent* event)
{
    if (!MouseOnCurve || !(event->buttons() & Qt::LeftButton) || !rect().contains(event->position().toPoint()))
        return;
    // Whole pixels are kept on purpose: mousePressEvent finds the insertion anchor by comparing
    // interior points with whole-numbered samples, and a fractional position would not match.
    const QPointF p(std::trunc(event->position().x()), std::trunc(event->position().y()));
    if (m_bStartPtSelected)
        m_model.moveStart(p);
    else if (m_bEndPtSelected)
        m_model.moveEnd(p);
    else {
        // Remembered as an index into the full list, where the start point is 0, so that
        // displayedPoint can show this point again when the channel is chosen later.
        m_iDisplayindex = m_iActiveptIndex + 1;
        if (m_iActiveptIndex < 0)
            return;
        m_model.movePoint(m_iActiveptIndex, p);
    }
    // Output counts upwards while widget y counts downwards: a pointer at (64, 191) is reported as
    // input 64, output 64.
    emit position(static_cast<int>(p.x()), 255 - static_cast<int>(p.y()));
    emit curveChanged();
    update();
}

void BSPCurve::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Ends the drag but leaves the active point marked, so Delete can remove it while the pointer
    // is still over the curve.
    MouseOnCurve = m_bMousePressed = false;
    m_bStartPtSelected = m_bEndPtSelected = false;
    update();
}

void BSPCurve::leaveEvent(QEvent* event)
{
    // Leaving the curve ends what Delete would act on; a drag in progress keeps the mouse
    // grabbed, so it resumes when the pointer comes back over the square.
    m_bIsMouseLeave = true;
    m_iReturnIndex = m_iActiveptIndex;
    if (!m_bMousePressed) {
        m_iActiveptIndex = -1;
        m_bReturnStartPt = std::exchange(m_bStartPtSelected, false);
        m_bReturnEndPt = std::exchange(m_bEndPtSelected, false);
        update();
    }
    QWidget::leaveEvent(event);
}

// The remembered index can point past the end once points have been removed; the start point is
// shown then. Output is turned over as in mouseMoveEvent.
QPoint BSPCurve::displayedPoint() const
{
    const std::vector<QPointF> points = m_model.allPoints();
    const QPointF q = m_iDisplayindex >= 0 && m_iDisplayindex < static_cast<int>(points.size())
        ? points[m_iDisplayindex] : points.front();
    return {static_cast<int>(q.x()), 255 - static_cast<int>(q.y())};
}

void BSPCurve::keyPressEvent(QKeyEvent* event)
{
    // The ends cannot be removed, because the active index counts interior points only. Other
    // keys, and Delete with no active point, go on to the base class.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_iActiveptIndex >= 0) {
        m_model.removePoint(m_iActiveptIndex);
        m_iActiveptIndex = -1;
        emit curveChanged();
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- curves page -------------------------------------------------------------------------------------

FOLMac_Edtr_CurveControl::FOLMac_Edtr_CurveControl(FOLMac_Edtr_Controller* controller)
    : m_controller(controller)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(FOLMac_Edtr_Alert::text("IDS_LEVEL_CHANNEL")));
    m_selection = channelPopUp();
    top->addWidget(m_selection, 1);
    layout->addLayout(top);
    m_stack = new QStackedWidget;
    const QColor colours[4] = {Qt::black, Qt::red, Qt::darkGreen, Qt::blue};
    // The curves are stacked in the order of the channel list, so the chosen index selects both.
    // Each one reports to the same two slots, whichever channel it belongs to.
    for (int c = 0; c < 4; ++c) {
        m_curves[c] = new BSPCurve(colours[c]);
        m_stack->addWidget(m_curves[c]);
        connect(m_curves[c], &BSPCurve::curveChanged, this, &FOLMac_Edtr_CurveControl::UpdateImage);
        connect(m_curves[c], &BSPCurve::position, this, &FOLMac_Edtr_CurveControl::showPosition);
    }
    layout->addWidget(m_stack, 0, Qt::AlignHCenter);
    auto* readout = new QHBoxLayout;
    m_input = new QLabel;
    m_output = new QLabel;
    readout->addWidget(m_input);
    readout->addWidget(m_output);
    layout->addLayout(readout);
    layout->addLayout(resetRow(m_reset, m_resetAll));
    layout->addStretch();
    connect(m_selection, &QComboBox::activated, this, [this](int c) { onSelectionChanged(c); });
    connect(m_reset, &QAbstractButton::clicked, this, [this] { onReset(); });
    connect(m_resetAll, &QAbstractButton::clicked, this, [this] { onResetAll(); });
}

void FOLMac_Edtr_CurveControl::setControls(bool enable)
{
    m_stack->setEnabled(enable);
    m_selection->setEnabled(enable);
    m_reset->setEnabled(enable);
    m_resetAll->setEnabled(enable);
    m_input->setEnabled(enable);
    m_output->setEnabled(enable);
}

void FOLMac_Edtr_CurveControl::onSelectionChanged(int c)
{
    if (c < 0 || c > 3)
        return;
    m_selection->setCurrentIndex(c);
    m_stack->setCurrentIndex(c);
    // Each curve remembers its own last shown point, so the readout follows the channel instead of
    // keeping the numbers of the previous one.
    const QPoint shown = m_curves[c]->displayedPoint();
    showPosition(shown.x(), shown.y());
}

QString FOLMac_Edtr_CurveControl::readout() const
{
    return m_input->text() + QLatin1Char(' ') + m_output->text();
}

void FOLMac_Edtr_CurveControl::showPosition(int input, int output)
{
    m_input->setText(FOLMac_Edtr_Alert::text("Input:") + QLatin1Char(' ') + QString::number(input));
    m_output->setText(FOLMac_Edtr_Alert::text("Output:") + QLatin1Char(' ') + QString::number(output));
}

void FOLMac_Edtr_CurveControl::UpdateImage()
{
    FOLMac_Edtr_Document* d = m_controller->currentDocument();
    if (!d)
        return;
    m_controller->applyManualAdjustments();
    d->updateChangeCount(0);
}

// Only the curve in front is reset. The readout stays blank until a point is dragged or a channel
// is chosen.
void FOLMac_Edtr_CurveControl::onReset()
{
    m_input->clear();
    m_output->clear();
    m_curves[m_stack->currentIndex()]->resetCurve();
    UpdateImage();
}

void FOLMac_Edtr_CurveControl::onResetAll()
{
    if (FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text("4100:Reset"), {"Yes", "No"}) != 0)
        return;
    doReset();
    UpdateImage();
}

void FOLMac_Edtr_CurveControl::doReset()
{
    m_input->clear();
    m_output->clear();
    // All curves are reset before the selection changes, because onSelectionChanged(0) reads the
    // readout from the RGB curve, which by then shows its start point.
    for (BSPCurve* curve : m_curves)
        curve->resetCurve();
    onSelectionChanged(0);
}

// --- colour balance page ---------------------------------------------------------------------------

FOLMac_Edtr_RGBControl::FOLMac_Edtr_RGBControl(FOLMac_Edtr_Controller* controller)
    : m_controller(controller)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(FOLMac_Edtr_Alert::text("Tones")));
    m_selection = new QComboBox;
    m_selection->addItems({FOLMac_Edtr_Alert::text("Shadow"), FOLMac_Edtr_Alert::text("Midtone"),
                           FOLMac_Edtr_Alert::text("Highlits")});
    m_selection->setCurrentIndex(1);
    top->addWidget(m_selection, 1);
    layout->addLayout(top);
    auto* grid = new QGridLayout;
    const char* ends[3][2] = {{"Cyan", "Red"}, {"Magenta", "Green"}, {"Yellow", "Blue"}};
    for (int a = 0; a < 3; ++a) {
        m_sliders[a] = makeSlider(-100, 100, 0);
        m_fields[a] = new FOLMac_Edtr_TextField;
        m_fields[a]->setFixedWidth(48);
        auto* formatter = new FOLMac_Edtr_IntFormatter(m_fields[a]);
        formatter->hasNegative(true);
        m_fields[a]->setValidator(formatter);
        m_fields[a]->setMyState(-100, 100, 1, false);
        m_fields[a]->setIntValue(0);
        grid->addWidget(new QLabel(FOLMac_Edtr_Alert::text(QString::fromLatin1(ends[a][0]))), a, 0);
        grid->addWidget(m_sliders[a], a, 1);
        grid->addWidget(new QLabel(FOLMac_Edtr_Alert::text(QString::fromLatin1(ends[a][1]))), a, 2);
        grid->addWidget(m_fields[a], a, 3);
        connect(m_sliders[a], &TECustomSlider::sliderAction, this, [this, a] { onSlider(a); });
        connect(m_fields[a], &FOLMac_Edtr_TextField::action, this, [this, a] { onEdited(a); });
    }
    layout->addLayout(grid);
    layout->addLayout(resetRow(m_reset, m_resetAll));
    layout->addStretch();
    connect(m_selection, &QComboBox::activated, this, [this](int r) { onSelectionChanged(r); });
    connect(m_reset, &QAbstractButton::clicked, this, [this] { onReset(); });
    connect(m_resetAll, &QAbstractButton::clicked, this, [this] { onResetAll(); });
}

// Gives the amounts of one axis: 0 cyan to red, 1 magenta to green, 2 yellow to blue. They are
// indexed by tone range: 0 shadow, 1 midtone, 2 highlight. The pointer leads into m_balance
// itself, so writing through it changes the stored setting.
int* FOLMac_Edtr_RGBControl::amounts(int axis)
{
    return axis == 0 ? m_balance.crsval : axis == 1 ? m_balance.mgsval : m_balance.ysbval;
}

void FOLMac_Edtr_RGBControl::setControls(bool enable)
{
    for (int a = 0; a < 3; ++a) {
        m_sliders[a]->setEnabled(enable);
        m_fields[a]->setEnabled(enable);
    }
    m_selection->setEnabled(enable);
    m_reset->setEnabled(enable);
    m_resetAll->setEnabled(enable);
}

void FOLMac_Edtr_RGBControl::applyToImage()
{
    m_balance.CreateRGBLUT();
    m_controller->applyManualAdjustments();
}

// Stores the three sliders under the selected tone range only, then applies all of them. The
// sliders must already hold the new values, since the fields and m_edit are not read here.
void FOLMac_Edtr_RGBControl::CopySliderValue()
{
    const int r = m_selection->currentIndex();
    if (r >= 0 && r <= 2)
        for (int a = 0; a < 3; ++a)
            amounts(a)[r] = m_sliders[a]->value();
    applyToImage();
}

void FOLMac_Edtr_RGBControl::onSlider(int a)
{
    const int value = m_sliders[a]->value();
    if (std::abs(value - m_edit[a]) < 1) {
        m_sliders[a]->setIntValue(m_edit[a]);
        return;
    }
    m_edit[a] = value;
    m_fields[a]->setIntValue(value);
    CopySliderValue();
    if (auto* d = m_controller->currentDocument())
        d->updateChangeCount(0);
}

void FOLMac_Edtr_RGBControl::onEdited(int a)
{
    const QString text = m_fields[a]->text().trimmed();
    // An empty field or a lone minus sign, the beginning of a negative number, falls back to the
    // last accepted amount. Out-of-range entries are clamped: 150 becomes 100 and -300 becomes
    // -100, each with an alert.
    int v = text.isEmpty() || text == QLatin1String("-") ? m_edit[a] : text.toInt();
    if (v > 100 || v < -100) {
        v = std::clamp(v, -100, 100);
        m_fields[a]->setIntValue(v);
        rangeAlert(this, "Error-100to100");
    }
    m_fields[a]->setIntValue(v);
    if (v == m_edit[a] && m_sliders[a]->value() == v)
        return;
    // What the fields show after a reset is what the photo receives.
    m_edit[a] = v;
    m_sliders[a]->setIntValue(v);
    CopySliderValue();
    if (auto* d = m_controller->currentDocument())
        d->updateChangeCount(0);
}

void FOLMac_Edtr_RGBControl::onSelectionChanged(int r)
{
    if (r < 0 || r > 2)
        return;
    m_selection->setCurrentIndex(r);
    for (int a = 0; a < 3; ++a) {
        // The accepted amount changes along with the tone range, so the next slider or field
        // action is compared with this range's value. Nothing is applied to the photo.
        m_edit[a] = amounts(a)[r];
        m_sliders[a]->setIntValue(m_edit[a]);
        m_fields[a]->setIntValue(m_edit[a]);
    }
}

void FOLMac_Edtr_RGBControl::onReset()
{
    for (int a = 0; a < 3; ++a) {
        m_edit[a] = 0;
        m_sliders[a]->setIntValue(0);
        m_fields[a]->setIntValue(0);
    }
    CopySliderValue();
}

void FOLMac_Edtr_RGBControl::onResetAll()
{
    if (FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text("4100:Reset"), {"Yes", "No"}) != 0)
        return;
    doReset();
    CopySliderValue();
}

// Clears all nine amounts, three axes by three tone ranges, and returns to Midtone as at the
// start. The table is rebuilt here so that it matches the zeros the next time the controller
// applies the adjustments.
void FOLMac_Edtr_RGBControl::doReset()
{
    for (int a = 0; a < 3; ++a) {
        for (int r = 0; r < 3; ++r)
            amounts(a)[r] = 0;
        m_edit[a] = 0;
        m_sliders[a]->setIntValue(0);
        m_fields[a]->setIntValue(0);
    }
    m_selection->setCurrentIndex(1);
    m_balance.CreateRGBLUT();
}
