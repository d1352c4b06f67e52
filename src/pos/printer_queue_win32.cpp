// The Windows print spooler side of printer_queue.h. Built only for Windows; kept free of Qt.

#include "printer_queue.h"

#include <windows.h>
#include <winspool.h>

#include <memory>

namespace printer_queue {

// Holds the spooler handle from OpenPrinterW until closeQueue. openQueue never makes a Queue with
// a null handle.
struct Queue
{
    HANDLE handle = nullptr;
};

namespace {

// Converts UTF-8 to UTF-16. The first call only measures and the second converts. A string the
// system can't convert gives an empty result.
std::wstring widen(const std::string &s)
{
    if (s.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

std::string narrow(const wchar_t *s)
{
    if (!s || !*s)
        return {};
    // The length -1 makes n count the terminating null. So n of 1 or less means there is only the
    // terminator, and the resize drops it: "ab" gives n 3 and a result of 2 bytes.
    const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    out.resize(std::size_t(n - 1));
    return out;
}

} // namespace

std::vector<std::string> listQueues()
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS; // 6
    DWORD needed = 0;
    DWORD count = 0;
    // This call has no buffer and only reports the bytes needed, so its result is not checked.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0)
        return {};
    std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.get(), needed, &needed, &count))
        return {};
    // Level 4 puts count PRINTER_INFO_4W records at the start of the buffer, so they index as an
    // array.
    const auto *info = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.get());
    std::vector<std::string> names;
    names.reserve(count);
    for (DWORD i = 0; i < count; ++i)
        names.push_back(narrow(info[i].pPrinterName));
    return names;
}

Queue *openQueue(const std::string &name)
{
    std::wstring wide = widen(name);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(wide.data(), &handle, nullptr) || !handle)
        throw QueueError("Could not open printer \"" + name + "\"");
    return new Queue{handle};
}

void writeJob(Queue *queue, const unsigned char *data, std::size_t size)
{
    wchar_t docName[] = L"Receipt";
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W info{};
    info.pDocName = docName;
    info.pOutputFile = nullptr;
    info.pDatatype = dataType;
    if (StartDocPrinterW(queue->handle, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
        throw QueueError("StartDocPrinter failed");
    // From here on the document is always ended, so no half-open job stays in the queue.
    if (!StartPagePrinter(queue->handle)) {
        EndDocPrinter(queue->handle);
        throw QueueError("StartPagePrinter failed");
    }
    // WritePrinter takes a non-const buffer.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size > 0 ? size : 1]);
    for (std::size_t i = 0; i < size; ++i)
        copy[i] = data[i];
    DWORD written = 0;
    // A short write counts as a failure too.
    const bool wrote = WritePrinter(queue->handle, copy.get(), DWORD(size), &written) && written == size;
    // The page and the document are ended before any throw, so no open job stays in the queue. The
    // first failure, in the order write, page, document, is the one reported.
    const bool pageEnded = EndPagePrinter(queue->handle);
    const bool docEnded = EndDocPrinter(queue->handle);
    if (!wrote)
        throw QueueError("WritePrinter failed");
    if (!pageEnded)
        throw QueueError("EndPagePrinter failed");
    if (!docEnded)
        throw QueueError("EndDocPrinter failed");
}

void closeQueue(Queue *queue) noexcept
{
    if (!queue)
        return;
    ClosePrinter(queue->handle);
    delete queue;
}

} // namespace printer_queue
