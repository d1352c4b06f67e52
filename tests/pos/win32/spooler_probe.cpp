// Drives the Windows spooler code under Wine: lists the printers, sends one job of the bytes
// given in hex to a queue, and tries a queue that does not exist.
// Usage: spooler_probe QUEUE HEXBYTES MISSING_QUEUE

#include "printer_queue.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::printf("usage: spooler_probe QUEUE HEXBYTES MISSING_QUEUE\n");
        return 2;
    }
    for (const std::string &name : printer_queue::listQueues())
        std::printf("queue %s\n", name.c_str());

    const std::string hex = argv[2];
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));

    int rc = 0;
    try {
        printer_queue::Queue *q = printer_queue::openQueue(argv[1]);
        try {
            printer_queue::writeJob(q, bytes.data(), bytes.size());
            std::printf("wrote %zu\n", bytes.size());
        } catch (const printer_queue::QueueError &e) {
            std::printf("error %s\n", e.what());
            rc = 1;
        }
        printer_queue::closeQueue(q);
    } catch (const printer_queue::QueueError &e) {
        std::printf("error %s\n", e.what());
        rc = 1;
    }
    try {
        printer_queue::closeQueue(printer_queue::openQueue(argv[3]));
        std::printf("opened %s\n", argv[3]);
    } catch (const printer_queue::QueueError &e) {
        std::printf("missing %s\n", e.what());
    }
    std::fflush(stdout);
    return rc;
}
