// The module "serial": the serial ports over libserialport.

#include "pos/serial_port_module.h"

#include <QObject>
#include <QString>
#include <libserialport.h>

namespace serial_port {

struct Port
{
    sp_port *port;
};

} // namespace serial_port

using serial_port::Port;
using serial_port::SerialError;

namespace {

// The library's error for `code`: the system's message for a failed system call, else the
// library's description of the code (the system's last error says nothing then).
[[noreturn]] void throwSerial(sp_return code)
{
    QString text;
    if (code == SP_ERR_FAIL) {
        char *msg = sp_last_error_message();
        if (msg) {
            text = QString::fromLocal8Bit(msg).trimmed();
            sp_free_error_message(msg);
        }
    }
    if (text.isEmpty()) {
        switch (code) {
        case SP_ERR_ARG:
            text = QStringLiteral("Invalid arguments were passed to the function");
            break;
        case SP_ERR_MEM:
            text = QStringLiteral("A memory allocation failed");
            break;
        case SP_ERR_SUPP:
            text = QStringLiteral("The requested operation is not supported by this system or device");
            break;
        default:
            text = QStringLiteral("A system error occurred");
        }
    }
    throw SerialError(text.toStdString());
}

} // namespace

class SerialPorts : public QObject, public SerialPortModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SerialPortModule_iid)
    Q_INTERFACES(SerialPortModule)

public:
    std::vector<std::string> listPorts() override
    {
        std::vector<std::string> names;
        sp_port **ports = nullptr;
        if (sp_list_ports(&ports) != SP_OK)
            return names;
        for (int i = 0; ports[i]; ++i)
            names.push_back(QString::fromLocal8Bit(sp_get_port_name(ports[i])).toStdString());
        sp_free_port_list(ports);
        return names;
    }

    Port *openPort(const std::string &name) override
    {
        const QString portName = QString::fromStdString(name);
        sp_port *port = nullptr;
        const sp_return found = sp_get_port_by_name(portName.toLocal8Bit().constData(), &port);
        if (found != SP_OK)
            throwSerial(found);
        // No line settings are made: the port keeps what the system holds for it.
        if (sp_open(port, SP_MODE_WRITE) != SP_OK) {
            sp_free_port(port);
            throw SerialError("Could not open " + name);
        }
        return new Port{port};
    }

    void writePort(Port *port, const char *data, std::size_t size, unsigned timeoutMs) override
    {
        const sp_return sent = sp_blocking_write(port->port, data, size, timeoutMs);
        if (sent < 0)
            throwSerial(sent);
        if (std::size_t(sent) < size)
            throw SerialError("Serial write incomplete");
        // The bytes are in the system's buffer; wait until they have left the port.
        const sp_return drained = sp_drain(port->port);
        if (drained != SP_OK)
            throwSerial(drained);
    }

    void closePort(Port *port) noexcept override
    {
        if (!port)
            return;
        sp_close(port->port);
        sp_free_port(port->port);
        delete port;
    }
};

#include "serial_ports.moc"
