#pragma once

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStringList>

// Runs the official validators kept beside the clone (../shared/validators) on written files.
namespace validators {

struct Verdict
{
    bool pass = false;
    QStringList fatal;    // "id: text" of each fatal finding
    QStringList warnings; // "id: text"
};

inline QString dir()
{
    const QString d = QDir::cleanPath(QStringLiteral(TILLORA_SOURCE_DIR "/../shared/validators"));
    return QFileInfo::exists(d + QStringLiteral("/validate-ubl")) ? d : QString();
}

inline QString missingReason()
{
    return QStringLiteral("the official validators are not at %1 (CI keeps ../shared beside the clone)")
        .arg(QDir::cleanPath(QStringLiteral(TILLORA_SOURCE_DIR "/../shared/validators")));
}

// One call for all files, since each call starts a JVM. The verdicts are keyed by file name;
// `error` is set when the tool could not run at all.
inline QHash<QString, Verdict> run(const QString &tool, const QStringList &files, QString *error)
{
    QHash<QString, Verdict> out;
    QProcess p;
    p.start(dir() + QLatin1Char('/') + tool, QStringList{QStringLiteral("--tsv")} + files);
    if (!p.waitForFinished(240000)) {
        *error = tool + QStringLiteral(" did not finish: ") + p.errorString();
        p.kill();
        return out;
    }
    if (p.exitCode() == 2) {
        *error = tool + QStringLiteral(" could not run: ") + QString::fromUtf8(p.readAllStandardError());
        return out;
    }
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 4)
            continue;
        Verdict &v = out[QFileInfo(f.at(0)).fileName()];
        if (f.at(1) == QLatin1String("RESULT")) {
            v.pass = f.at(2) == QLatin1String("PASS");
        } else {
            const QString finding =
                f.at(3) + QStringLiteral(": ") + f.value(5) + QStringLiteral(" at ") + f.value(4);
            if (f.at(2) == QLatin1String("warning"))
                v.warnings << finding;
            else
                v.fatal << finding;
        }
    }
    return out;
}

} // namespace validators
