/*
 * Turns one seed colour into a QPalette of HSL tones, and expands "@name" references in style
 * sheets into the named colours of the header. tone() keeps the seed's hue, scales its saturation
 * and sets a fixed lightness. paletteFromSeed() puts those tones on palette roles. sheet() scans
 * for '@', reads the letters and digits that follow, and looks the name up in kNamed. Only colours
 * listed in that table can be named in a sheet.
 */
#include "widgets/theme.h"

#include <algorithm>
#include <utility>

namespace theme {

namespace {

// getHslF gives a hue of -1 for a grey seed, so the hue is pinned to 0. Saturation is clamped to
// [0, 1] after scaling: for example, 0.8 scaled by 0.25 gives 0.2.
QColor tone(const QColor &seed, double lightness, double saturationScale = 1.0)
{
    float h, s, l;
    seed.getHslF(&h, &s, &l);
    return QColor::fromHslF(h < 0 ? 0 : h, std::clamp(s * saturationScale, 0.0, 1.0), lightness);
}

// The colours a style sheet may name.
const std::pair<QStringView, const QColor *> kNamed[] = {
    {u"primary", &primary},
    {u"onPrimary", &onPrimary},
    {u"primaryHover", &primaryHover},
    {u"focusRing", &focusRing},
    {u"focusRingDeep", &focusRingDeep},
    {u"selection", &selection},
    {u"chipBorder", &chipBorder},
    {u"disabled", &disabled},
    {u"text", &text},
    {u"textSecondary", &textSecondary},
    {u"muted", &muted},
    {u"grey", &grey},
    {u"error", &error},
    {u"fieldError", &fieldError},
    {u"errorContainer", &errorContainer},
    {u"onErrorContainer", &onErrorContainer},
    {u"warning", &warning},
    {u"warningContainer", &warningContainer},
    {u"onWarningContainer", &onWarningContainer},
    {u"success", &success},
    {u"positive", &positive},
    {u"negative", &negative},
    {u"caution", &caution},
    {u"amber", &amber},
    {u"pending", &pending},
    {u"neutral", &neutral},
    {u"base", &base},
    {u"card", &card},
    {u"cardBorder", &cardBorder},
    {u"divider", &divider},
    {u"dividerLight", &dividerLight},
    {u"toast", &toast},
};

// Only ASCII letters and digits belong to a name, so "@primary-x" is read as "primary" followed by
// "-x".
bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

QPalette paletteFromSeed(QColor seed)
{
    // Tones of the seed's hue, as a Material-style light scheme lays them out: a strong primary
    // for accents, a pale tinted surface, near-neutral text.
    const QColor accent = tone(seed, 0.30);
    const QColor surface = tone(seed, 0.975, 0.25);
    const QColor surfaceHigh = tone(seed, 0.93, 0.25);
    const QColor container = tone(seed, 0.88, 0.6);
    const QColor onSurface = tone(seed, 0.10, 0.15);
    const QColor outline = tone(seed, 0.55, 0.1);

    QPalette p;
    p.setColor(QPalette::Window, surface);
    p.setColor(QPalette::WindowText, onSurface);
    // Fields and lists stay the fixed white base and take no tint from the seed.
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, surfaceHigh);
    p.setColor(QPalette::Text, onSurface);
    p.setColor(QPalette::Button, surfaceHigh);
    p.setColor(QPalette::ButtonText, onSurface);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::ToolTipBase, container);
    p.setColor(QPalette::ToolTipText, onSurface);
    p.setColor(QPalette::PlaceholderText, outline);
    // Disabled text in all three roles uses the outline tone, the same one as placeholders.
    p.setColor(QPalette::Disabled, QPalette::Text, outline);
    p.setColor(QPalette::Disabled, QPalette::WindowText, outline);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, outline);
    return p;
}

QPalette palette()
{
    return paletteFromSeed(QColor::fromRgba(kSeedColour));
}

// Example: "color: @toast;" becomes "color: #323232;". An unknown name such as "@foo", or a lone
// '@' at the end, is copied unchanged. Names missing from kNamed, such as the stock and floor
// colours, are left as text.
QString sheet(QStringView css)
{
    QString out;
    // The output is usually close to the input's length, since each replacement is seven
    // characters long.
    out.reserve(css.size());
    qsizetype i = 0;
    while (i < css.size()) {
        const qsizetype at = css.indexOf(u'@', i);
        if (at < 0) {
            out += css.mid(i);
            break;
        }
        out += css.mid(i, at - i);
        qsizetype end = at + 1;
        while (end < css.size() && isNameChar(css[end]))
            ++end;
        const QStringView name = css.mid(at + 1, end - at - 1);
        const auto found = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [name](const auto &entry) { return entry.first == name; });
        if (found != std::end(kNamed))
            out += found->second->name();
        else
            out += css.mid(at, end - at);
        // The scan resumes after the name. end is always past the '@', so the loop moves forward
        // on every pass.
        i = end;
    }
    return out;
}

QString textStyle(const QColor &colour)
{
    // name() gives "#rrggbb" without alpha.
    return QStringLiteral("color: %1;").arg(colour.name());
}

} // namespace theme
