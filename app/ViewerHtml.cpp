#include "app/ViewerHtml.h"

#include <QRegularExpression>
#include <QStringList>

namespace nimbrel {

namespace {

bool EmptyDeclaration(const QString& declaration) {
    const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return declaration.trimmed().isEmpty();
    QString value = declaration.mid(colon + 1).trimmed();
    value.remove(QLatin1Char('#'));
    if (value.endsWith(QLatin1String("pt"), Qt::CaseInsensitive))
        value.chop(2);
    return value.trimmed().isEmpty();
}

QString WithoutEmptyDeclarations(const QString& style) {
    QStringList kept;
    for (const QString& declaration : style.split(QLatin1Char(';')))
        if (!EmptyDeclaration(declaration))
            kept << declaration.trimmed();
    return kept.join(QLatin1String("; "));
}

// The browser's sizes of <FONT SIZE=1> to <FONT SIZE=7>, in points.
constexpr const char* kFontSizePoints[] = {"8", "10", "12", "14", "18", "24", "36"};

// A template wraps its fields in <FONT SIZE=2>. The viewer would scale the
// points of every SPAN inside by that size, as no browser does; as a CSS size
// of its own, a SPAN's points win as they do in a mail program.
QString FontSizesAsPoints(const QString& html) {
    static const QRegularExpression fontSize(QStringLiteral(R"re((<FONT\b[^>]*?)\bSIZE=(["']?)([1-7])\2)re"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto match = fontSize.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        out += html.mid(from, found.capturedStart(0) - from);
        out += found.captured(1);
        out += QStringLiteral("STYLE=\"font-size: %1pt\"")
                   .arg(QLatin1String(kFontSizePoints[found.captured(3).toInt() - 1]));
        from = found.capturedEnd(0);
    }
    out += html.mid(from);
    return out;
}

} // namespace

QString ViewerHtml(const std::vector<std::string>& lines) {
    QString html;
    for (const std::string& line : lines) {
        html += QString::fromStdString(line);
        html += QLatin1Char('\n');
    }
    static const QRegularExpression style(QStringLiteral(R"re((STYLE=")([^"]*)("))re"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto match = style.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        out += html.mid(from, found.capturedStart(2) - from);
        out += WithoutEmptyDeclarations(found.captured(2));
        from = found.capturedEnd(2);
    }
    out += html.mid(from);
    static const QRegularExpression bareColor(
        QStringLiteral(R"re(\b(BGCOLOR|BORDERCOLOR|COLOR)="([0-9A-Fa-f]{6})")re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(bareColor, QStringLiteral(R"re(\1="#\2")re"));
    return FontSizesAsPoints(out);
}

} // namespace nimbrel
