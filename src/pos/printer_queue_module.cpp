// The printer_queue calls outside Windows: each goes to the module "queues", loaded on the
// first call (the receipt printer's worker or the printer list, never the start).

#ifndef _WIN32

#include "pos/printer_queue_module.h"
#include "base/program_modules.h"

namespace printer_queue {

namespace {

PrinterQueueModule &queues()
{
    try {
        return programModule<PrinterQueueModule>("queues");
    } catch (const ModuleUnavailable &e) {
        throw QueueError(e.what());
    }
}

} // namespace

std::vector<std::string> listQueues()
{
    // The list says what the system has; without its module it can say nothing.
    try {
        return queues().listQueues();
    } catch (const QueueError &) {
        return {};
    }
}

Queue *openQueue(const std::string &name)
{
    return queues().openQueue(name);
}

void writeJob(Queue *queue, const unsigned char *data, std::size_t size)
{
    queues().writeJob(queue, data, size);
}

void closeQueue(Queue *queue) noexcept
{
    if (!queue)
        return;
    try {
        queues().closeQueue(queue);
    } catch (...) {
        // A queue was opened, so its module is loaded: this can't fail.
    }
}

} // namespace printer_queue

#endif
