#pragma once

// Raw jobs in the system's printer queues: the Windows print spooler on Windows, CUPS
// elsewhere. Free of Qt so that the Windows code cross-compiles on its own. Names are UTF-8.
// Every call blocks: callers run them off the interface thread.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace printer_queue {

// A failed queue call; the message is the one shown to the user.
class QueueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Queue;

// The names of the local printers and printer connections, in the system's order; an empty
// list when there are none or the system can't say.
std::vector<std::string> listQueues();

// Opens the queue `name`; throws QueueError("Could not open printer \"NAME\"") when it can't.
Queue *openQueue(const std::string &name);

// One raw document named "Receipt" holding exactly `data`. Throws QueueError when any step
// fails or the system takes fewer bytes than given; the queue stays open either way.
void writeJob(Queue *queue, const unsigned char *data, std::size_t size);

// Closes and frees the queue; null does nothing.
void closeQueue(Queue *queue) noexcept;

} // namespace printer_queue
