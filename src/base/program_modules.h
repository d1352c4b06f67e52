#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>

// Parts of the program that need libraries the login doesn't (the camera, PDF pages, the print
// dialog, the system's printer queues, the network printers and the VAT-number check, the
// serial ports, QR codes) live in modules of their own: Qt plugins in the folder "modules" beside the
// executable, each loaded the first time it is used, so a start maps none of those libraries.
// A module holds only code that needs nothing of the program but Qt and its own libraries; the
// program sees it through an interface declared in a header of its own, and the module's root
// object implements it.

// A module that could not be loaded or that does not implement what the program asks of it;
// the message names the module and says why.
class ModuleUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace program_modules {

// Where the modules are looked for: `folder` from now on (tests point at the build tree). An
// empty text goes back to the folder "modules" beside the executable.
void setFolder(const QString &folder);
QString folder();

// The root object of module `name` (the file "tillora_<name>" in the folder, with the system's
// prefix and suffix), loaded on the first call and kept for the life of the program. Safe to
// call from any thread. Throws ModuleUnavailable when it can't be loaded; the next call then
// looks for it again.
QObject *instance(const char *name);

} // namespace program_modules

// The interface `Interface` of module `name` (declared with Q_DECLARE_INTERFACE). Throws
// ModuleUnavailable when the module can't be loaded or doesn't implement it.
template <class Interface> Interface &programModule(const char *name)
{
    QObject *root = program_modules::instance(name);
    if (auto *found = qobject_cast<Interface *>(root))
        return *found;
    throw ModuleUnavailable(std::string("The module ") + name + " is not the one this program needs");
}
