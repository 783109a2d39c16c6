#pragma once

#include <QString>
#include <QStringList>

// The fonts that come with the program (NanumGothic for the status board), in "fonts" beside the program
// or one or two folders above it (a build tree, a Unix installation's share folder). Loading them makes
// every platform draw with the font the board was laid out and tested with.
QString bundledFontFolder();
// Adds the bundled fonts to the application's font database, once; returns the font families loaded.
QStringList loadBundledFonts();
