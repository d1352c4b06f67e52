// The module "queues": the system's printer queues over CUPS, one raw job per write, with the
// same contract as the Windows spooler, through the CUPS server of the environment (CUPS_SERVER
// or the system's).

#include "pos/printer_queue_module.h"

#include <QObject>
#include <cups/cups.h>

namespace printer_queue {

struct Queue
{
    std::string name;
};

} // namespace printer_queue

using printer_queue::Queue;
using printer_queue::QueueError;

class CupsQueues : public QObject, public PrinterQueueModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PrinterQueueModule_iid)
    Q_INTERFACES(PrinterQueueModule)

public:
    std::vector<std::string> listQueues() override
    {
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            // Instances are saved option sets of a queue, not queues of their own.
            if (!dests[i].instance)
                names.emplace_back(dests[i].name);
        }
        cupsFreeDests(count, dests);
        return names;
    }

    Queue *openQueue(const std::string &name) override
    {
        // An empty name would ask CUPS for its default queue instead of failing.
        cups_dest_t *dest =
            name.empty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
        if (!dest)
            throw QueueError("Could not open printer \"" + name + "\"");
        cupsFreeDests(1, dest);
        return new Queue{name};
    }

    void writeJob(Queue *queue, const unsigned char *data, std::size_t size) override
    {
        const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue->name.c_str(), "Receipt", 0, nullptr);
        if (job == 0)
            throw QueueError("StartDocPrinter failed");
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue->name.c_str(), job, "Receipt", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue->name.c_str(), job, 0);
            throw QueueError("StartPagePrinter failed");
        }
        const bool wrote =
            size == 0 || cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char *>(data),
                                              size) == HTTP_STATUS_CONTINUE;
        // The document is always finished, so the server releases the job.
        const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue->name.c_str());
        if (!wrote) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue->name.c_str(), job, 0);
            throw QueueError("WritePrinter failed");
        }
        if (finished > IPP_STATUS_OK_CONFLICTING)
            throw QueueError("EndDocPrinter failed");
    }

    void closeQueue(Queue *queue) noexcept override { delete queue; }
};

#include "cups_queues.moc"
