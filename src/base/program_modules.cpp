#include "program_modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QPluginLoader>
#include <QThread>
#include <map>
#include <memory>
#include <string>

namespace program_modules {

namespace {

QMutex mutex;
QString chosenFolder;
// The loaders stay, so their modules stay loaded until the program ends.
std::map<std::string, std::unique_ptr<QPluginLoader>> loaded;

} // namespace

void setFolder(const QString &folder)
{
    const QMutexLocker lock(&mutex);
    chosenFolder = folder;
}

QString folder()
{
    const QMutexLocker lock(&mutex);
    if (!chosenFolder.isEmpty())
        return chosenFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/modules");
}

QObject *instance(const char *name)
{
    const QString where = folder();
    const QMutexLocker lock(&mutex);
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        // Only the program's own folder is searched, never the library paths of the system.
        auto loader = std::make_unique<QPluginLoader>(
            QDir(where).filePath(QStringLiteral("tillora_") + QString::fromLatin1(name)));
        found = loaded.emplace(name, std::move(loader)).first;
    }
    QPluginLoader &loader = *found->second;
    QObject *root = loader.instance();
    if (!root) {
        const std::string why = loader.errorString().toStdString();
        // Forgotten, so the next call looks for it again, in the folder chosen by then.
        loaded.erase(found);
        throw ModuleUnavailable(std::string("The module ") + name + " could not be loaded: " + why);
    }
    // Made on whichever thread asked first; it belongs with the interface, which outlives
    // every worker.
    if (QCoreApplication *app = QCoreApplication::instance();
        app && root->thread() == QThread::currentThread() && root->thread() != app->thread())
        root->moveToThread(app->thread());
    return root;
}

} // namespace program_modules
