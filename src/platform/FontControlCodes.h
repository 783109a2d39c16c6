#pragma once

#include <QByteArray>

// TrueType font data whose Unicode character maps (format 4) give the control codes U+0000..U+001F no
// glyph. NanumGothic maps each of them to its blank glyph, and Qt's PDF writer names every embedded glyph
// after the lowest code point the font maps to it: the blank becomes U+0001, and text copied out of a PDF
// has U+0001 where the spaces were. Tab keeps a blank of its own, the ideographic space's glyph where the
// font has one: Qt draws a tab the font lacks with the space's glyph, which would name the space after the
// tab instead. Data that is no TrueType font, or whose tables run past its end, comes back unchanged.
QByteArray withoutControlCodeGlyphs(const QByteArray& font);
