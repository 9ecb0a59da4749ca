#pragma once
#include "CFillPattern.h"

#include <QColor>

#include <memory>
#include <string>

class FOLArchiveWriter;
class FOLArchiveReader;

// The value slots of a fill pattern as the objects that own one (lines, texts) set them.
// Each setter leaves a pattern of another class untouched: callers set the fill type first.

// The first slot: the solid colour or the gradient start colour.
void FOLFillSetColor(CFillPattern* pattern, const QColor& color);
// The first colour of the pattern (solid colour, gradient start); invalid for others.
QColor FOLFillColor(const CFillPattern* pattern);
// A texture's file, brush mode and tile size (the size is kept only for the tiled mode).
void FOLFillSetTexture(CFillPattern* pattern, const std::string& texturePath, int bMode, int tWidth, int tHeight);
// A gradient's mode, colours, brush mode and tile size (kept only for the tiled mode).
void FOLFillSetGradient(CFillPattern* pattern, int gradientMode, const QColor& color1, const QColor& color2,
                        int bMode, int tWidth, int tHeight);

// The pattern as an object of its own inside the owner's archive: its class, then its
// values, so that the pattern's optional trailing value never meets the owner's next one.
void FOLEncodeNestedPattern(FOLArchiveWriter& coder, const CFillPattern* pattern);
// False on a damaged archive; pattern receives the read pattern (null when none was kept).
bool FOLDecodeNestedPattern(FOLArchiveReader& coder, std::unique_ptr<CFillPattern>& pattern);
