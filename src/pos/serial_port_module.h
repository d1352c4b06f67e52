#pragma once

#include <QtPlugin>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// What the module "serial" gives: the serial ports, over the serial-port library. Only a
// printer behind a COM port and the printer settings' port list use them, so the library stays
// out of the start; WindowsSerialPosTransport and listSerialPorts load the module on their
// first call. Names are UTF-8.

namespace serial_port {

// A failed port call; the message is the one shown to the user.
class SerialError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Port;

} // namespace serial_port

class SerialPortModule
{
public:
    virtual ~SerialPortModule() = default;
    // The ports the system reports, in its order; empty when there are none or it can't say.
    virtual std::vector<std::string> listPorts() = 0;
    // Opens port `name` for writing, with the line settings the system holds for it; throws
    // SerialError when it can't.
    virtual serial_port::Port *openPort(const std::string &name) = 0;
    // Hands every byte to the port within `timeoutMs`, then waits until they have left it;
    // throws SerialError when a step fails or the port takes fewer bytes in time.
    virtual void writePort(serial_port::Port *port, const char *data, std::size_t size,
                           unsigned timeoutMs) = 0;
    // Closes and frees the port; null does nothing.
    virtual void closePort(serial_port::Port *port) noexcept = 0;
};

#define SerialPortModule_iid "org.tillora.SerialPortModule/1"
Q_DECLARE_INTERFACE(SerialPortModule, SerialPortModule_iid)
