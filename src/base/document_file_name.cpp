#include "document_file_name.h"

#include <algorithm>

namespace {

bool refused(QChar c)
{
    static const QString windowsReserved = QStringLiteral("<>:\"/\\|?*");
    if (windowsReserved.contains(c))
        return true;
    // Line breaks, tabs, DEL and the other control characters, and the marks that reorder text.
    const QChar::Category cat = c.category();
    return c.unicode() < 0x20 || cat == QChar::Other_Control || cat == QChar::Other_Format;
}

bool dotOrBlank(QChar c)
{
    return c == QLatin1Char('.') || c.isSpace();
}

// The characters replaced and the leading dots and blanks dropped; may be empty.
QString cleaned(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += refused(c) ? QLatin1Char('_') : c;
    qsizetype start = 0;
    while (start < out.size() && dotOrBlank(out.at(start)))
        ++start;
    return out.mid(start);
}

} // namespace

QString plainFileName(const QString &name)
{
    QString out = cleaned(name);
    // Windows drops dots and blanks at the end of a name, so such a name is not the one written.
    while (!out.isEmpty() && dotOrBlank(out.back()))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("document") : out;
}

QString documentFileName(const QString &number, const QString &suffix)
{
    QString base = cleaned(number);
    if (base.isEmpty())
        base = QStringLiteral("document");
    return plainFileName(base + suffix);
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7f && u <= 0x9f);
    });
}
