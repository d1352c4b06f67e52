#pragma once

#include <QColor>
#include <QMargins>
#include <QPalette>
#include <QString>
#include <QStringView>

// The program's look in one place: the seed its palette grows from and the named colours that
// the screens, the widgets and the customer display paint and style with. A style sheet names
// a colour as "@name" and goes through sheet(), so a colour is changed here and nowhere else.
namespace theme {

// The seed of the program's palette, the primary colour.
inline constexpr quint32 kSeedColour = 0xFF0F766E;

// A light colour scheme generated from one seed colour.
QPalette paletteFromSeed(QColor seed);
// The program's palette: the scheme of its seed.
QPalette palette();

// The primary colour and its companions.
inline const QColor primary{0x0f, 0x76, 0x6e};
// Text and icons on the primary colour, or on any other filled colour.
inline const QColor onPrimary{0xff, 0xff, 0xff};
inline const QColor primaryHover{0x0d, 0x69, 0x61};
// The focus ring of a button filled with the primary colour.
inline const QColor focusRing{0x0b, 0x3d, 0x39};
// The same on the round add button, a shade darker.
inline const QColor focusRingDeep{0x07, 0x3b, 0x37};
// A chosen entry (a checked chip).
inline const QColor selection{0xcf, 0xe8, 0xe4};
inline const QColor chipBorder{0x9a, 0xa5, 0xa3};
inline const QColor disabled{0x9c, 0xa3, 0xaf};

// Text.
inline const QColor text{0x1c, 0x1b, 0x1f};
inline const QColor textSecondary{0x49, 0x45, 0x4f};
inline const QColor muted{0x6b, 0x72, 0x80};
// The plain grey of secondary text on the document screens and a few forms.
inline const QColor grey{0x80, 0x80, 0x80};

// Problems and outcomes.
inline const QColor error{0xb3, 0x26, 0x1e};
// The error line of the customer form and the gift-card lookup.
inline const QColor fieldError{0xb0, 0x00, 0x20};
inline const QColor errorContainer{0xf9, 0xde, 0xdc};
inline const QColor onErrorContainer{0x41, 0x0e, 0x0b};
inline const QColor warning{0xc2, 0x41, 0x0c};
inline const QColor warningContainer{0xff, 0xf4, 0xe5};
inline const QColor onWarningContainer{0x5f, 0x37, 0x0e};
inline const QColor success{0x15, 0x80, 0x3d};
// Good and bad figures, states and amounts of the reports and the back office.
inline const QColor positive{0x2e, 0x7d, 0x32};
inline const QColor negative{0xc6, 0x28, 0x28};
inline const QColor caution{0xe6, 0x51, 0x00};
inline const QColor amber{0xb2, 0x6a, 0x00};
inline const QColor pending{0xef, 0x6c, 0x00};
inline const QColor neutral{0x75, 0x75, 0x75};

// Stock levels on the items screen.
inline const QColor stockNegative{0xf4, 0x43, 0x36};
inline const QColor stockZero{0xff, 0x98, 0x00};
inline const QColor stockLow{0xff, 0x8f, 0x00};

// Surfaces, lines and frames.
// The background of fields and lists.
inline const QColor base{0xff, 0xff, 0xff};
inline const QColor card{0xff, 0xff, 0xff};
inline const QColor cardBorder{0xd5, 0xdc, 0xdb};
inline const QColor divider{0xd0, 0xd5, 0xd4};
inline const QColor dividerLight{0xe0, 0xe4, 0xe3};
inline const QColor toast{0x32, 0x32, 0x32};
inline const QColor avatar{0xe0, 0xf2, 0xf1};
inline const QColor placeholder{0xe0, 0xe0, 0xe0};
inline const QColor onPlaceholder{0x42, 0x42, 0x42};
// A tile's pressed shade, laid over its picture.
inline const QColor pressedShade{0x00, 0x00, 0x00, 30};
inline const QColor icon{0x30, 0x33, 0x36};
inline const QColor iconDisabled{0x9e, 0x9e, 0x9e};
// The dark modules of a QR code.
inline const QColor qrModule{0x00, 0x00, 0x00};

// The floor plan: its board and a table's fill and border in each state.
inline const QColor floorBoard{0xf4, 0xf6, 0xf5};
inline const QColor tableFree{0xe3, 0xf2, 0xef};
inline const QColor tableOccupied{0xfc, 0xe4, 0xe1};
inline const QColor tableArranging{0xfd, 0xf0, 0xd2};
inline const QColor tableArrangingBorder{0xa1, 0x62, 0x07};

// Muted tones of a few hues for the catalog tiles without a picture, picked by the name so a
// tile keeps its colour.
inline const QColor tileTones[] = {{0x0f, 0x76, 0x6e}, {0x1d, 0x4e, 0xd8}, {0x9d, 0x17, 0x4d},
                                   {0xb4, 0x53, 0x09}, {0x4d, 0x7c, 0x0f}, {0x6d, 0x28, 0xd9},
                                   {0x0e, 0x74, 0x90}, {0xbe, 0x12, 0x3c}};

// The customer display: light text on a dark window.
inline const QColor displayBackground{0x12, 0x14, 0x16};
inline const QColor displayText{0xee, 0xee, 0xee};
inline const QColor displayMuted{0x9e, 0x9e, 0x9e};
inline const QColor displayTotal{0xff, 0xff, 0xff};

// Sizes the screens repeat.
// The room around a screen's content; none below, where the content scrolls to the edge.
inline constexpr QMargins screenMargins{16, 12, 16, 0};
// A card: its corners, the room inside it, and the room between cards.
inline constexpr int cardRadius = 12;
inline constexpr QMargins cardPadding{16, 12, 16, 12};
inline constexpr int cardSpacing = 12;
// The least height of a button pressed with a finger.
inline constexpr int touchHeight = 48;
// A screen's title (a section's or a pushed screen's header) to the text around it.
inline constexpr double titleScale = 1.4;

// `css` with every "@name" of a colour above replaced by the colour ("#rrggbb"); a name that
// is none of them is left as it stands.
QString sheet(QStringView css);
// "color: <colour>;", the style of a label's text.
QString textStyle(const QColor &colour);

} // namespace theme
