#pragma once

#include "pos/printer_queue.h"

#include <QtPlugin>

// What the module "queues" gives: the calls of printer_queue.h over the system's printer
// queues (CUPS here). The program's printer_queue functions hand every call to it, loading it
// on the first call, so the queue library and everything it pulls in stay out of the start.
class PrinterQueueModule
{
public:
    virtual ~PrinterQueueModule() = default;
    virtual std::vector<std::string> listQueues() = 0;
    virtual printer_queue::Queue *openQueue(const std::string &name) = 0;
    virtual void writeJob(printer_queue::Queue *queue, const unsigned char *data, std::size_t size) = 0;
    virtual void closeQueue(printer_queue::Queue *queue) noexcept = 0;
};

#define PrinterQueueModule_iid "org.tillora.PrinterQueueModule/1"
Q_DECLARE_INTERFACE(PrinterQueueModule, PrinterQueueModule_iid)
