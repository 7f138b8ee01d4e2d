/*
 * Wraps libcups for the rest of the program: it lists queues, reads one queue's attributes over
 * IPP, counts and maps a queue's jobs, and submits a PDF as a job. Every libcups list or response
 * is held by an owner (DestList, JobList, IppPtr) that frees it on every exit path, including
 * throws. Errors are read from cupsLastError right after the failing call and turned into a
 * Failure carrying the IPP status, so callers can compare the number with kStatusNotFound.
 * SubmitPdf needs its calls in a fixed order: create the job, start the document, write the data,
 * finish the document.
 */
#include "printing/rules/CupsQueue.h"

#include "core/Failure.h"
#include "core/HostInfo.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace quorvane::cupsqueue {

namespace {

// Texts from the spooler are read as the rest of the program reads texts handed over by the
// platform: up to the first zero byte, at most this many bytes.
constexpr std::size_t kLongestText = 1024;

const QString kSource = QStringLiteral("CUPS");

// Callers compare Failure numbers with kStatusNotFound, so it has to equal the libcups constant
// that the not-found checks here use.
static_assert(kStatusNotFound == IPP_STATUS_ERROR_NOT_FOUND);

QString text(const char* value) {
    return TextFromPointer(value, kLongestText);
}

[[noreturn]] void throwLastError() {
    throw Failure(static_cast<long>(cupsLastError()), text(cupsLastErrorString()), kSource);
}

// Any status above the last successful one libcups defines counts as a failure. This reads the
// thread's last libcups result, so it has to be called straight after the call it judges.
bool lastCallFailed() {
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
}

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// A list of destinations from libcups, freed with it.
class DestList {
public:
    DestList() = default;
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;
    // Both the count and the pointer come from one cupsGetDests2 call. Copying is deleted so the
    // array is freed exactly once.
    ~DestList() { cupsFreeDests(count, dests); }

    int count = 0;
    cups_dest_t* dests = nullptr;
};

Destination destination(const cups_dest_t& dest) {
    Destination result;
    result.name = text(dest.name);
    // The URI is read from the destination's options. A missing option gives a null pointer, which
    // becomes an empty text.
    result.deviceUri = text(cupsGetOption("device-uri", dest.num_options, dest.options));
    result.isDefault = dest.is_default != 0;
    return result;
}

QString attributeText(ipp_t* response, const char* name, ipp_tag_t tag) {
    ipp_attribute_t* attribute = ippFindAttribute(response, name, tag);
    // Only the first value is read, and a missing attribute or a value of another tag gives an
    // empty string.
    return attribute != nullptr ? text(ippGetString(attribute, 0, nullptr)) : QString();
}

}  // namespace

std::vector<Destination> Destinations() {
    DestList list;
    // A return of 0 means either no queues or a failure; only the last error tells them apart.
    list.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list.dests);
    // A scheduler without queues answers "not found"; that is an empty list, not a failure.
    if (list.count == 0 && lastCallFailed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        throwLastError();
    }
    std::vector<Destination> result;
    result.reserve(static_cast<std::size_t>(list.count));
    for (int i = 0; i < list.count; ++i) {
        // Entries with an instance name are lpoptions instances of a queue that is also listed, so
        // only the base entries are kept. This is why the reserved size can be larger than the
        // result.
        if (list.dests[i].instance == nullptr) {
            result.push_back(destination(list.dests[i]));
        }
    }
    return result;
}

std::optional<Destination> DefaultDestination() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) {
        return std::nullopt;
    }
    Destination result = destination(*dest);
    // The destination is copied into QStrings before the single-entry array from cupsGetNamedDest
    // is freed.
    cupsFreeDests(1, dest);
    return result;
}

PrinterAttributes ReadPrinter(const QString& name) {
    const QByteArray utf8Name = name.toUtf8();
    char uri[HTTP_MAX_URI];
    // HTTP_URI_CODING_ALL escapes the name, so a queue named "Front Desk" becomes a path like
    // /printers/Front%20Desk on the local scheduler's IPP port.
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         ippPort(), "/printers/%s", utf8Name.constData()) != HTTP_URI_STATUS_OK) {
        // A name that cannot form a URI is reported as not found, so callers handle it the same
        // way as an unknown queue.
        throw Failure(static_cast<long>(IPP_STATUS_ERROR_NOT_FOUND),
                      QStringLiteral("印表機名稱無法組成 IPP 位址：") + name, kSource);
    }

    static const char* const kRequested[] = {
        "printer-name",
        "printer-state",
        "printer-state-reasons",
        "device-uri",
        "printer-is-accepting-jobs",
        "printer-make-and-model",
        "printer-info",
        "printer-location",
    };
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    // Asking only for these attributes keeps the response small. Anything the scheduler leaves out
    // keeps its default in PrinterAttributes.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kRequested)), nullptr, kRequested);
    // cupsDoRequest frees the request.
    const IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    // A response can come back even when the status is an error, such as an unknown printer, so
    // the status is checked too.
    if (!response || lastCallFailed()) {
        throwLastError();
    }

    ipp_t* attrs = response.get();
    PrinterAttributes result;
    result.name = attributeText(attrs, "printer-name", IPP_TAG_NAME);
    result.deviceUri = attributeText(attrs, "device-uri", IPP_TAG_URI);
    result.makeAndModel = attributeText(attrs, "printer-make-and-model", IPP_TAG_TEXT);
    result.info = attributeText(attrs, "printer-info", IPP_TAG_TEXT);
    result.location = attributeText(attrs, "printer-location", IPP_TAG_TEXT);
    if (ipp_attribute_t* state = ippFindAttribute(attrs, "printer-state", IPP_TAG_ENUM)) {
        result.state = ippGetInteger(state, 0);
    }
    if (ipp_attribute_t* accepting =
            ippFindAttribute(attrs, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
        result.acceptingJobs = ippGetBoolean(accepting, 0) != 0;
    }
    if (ipp_attribute_t* reasons =
            ippFindAttribute(attrs, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        // Every value of the multi-valued attribute is kept, in order.
        for (int i = 0; i < ippGetCount(reasons); ++i) {
            result.stateReasons.append(text(ippGetString(reasons, i, nullptr)));
        }
    }
    return result;
}

namespace {

// The queue's jobs of the kind `which` (CUPS_WHICHJOBS_*), freed with the list. `failed` when
// the scheduler did not answer with a list; cupsLastError says why.
class JobList {
public:
    JobList(const QString& name, int which) {
        // An empty name would ask for the jobs of every queue.
        if (name.isEmpty()) {
            throw Failure(static_cast<long>(IPP_STATUS_ERROR_NOT_FOUND),
                          QStringLiteral("未指定印表機名稱"), kSource);
        }
        // A first-jobs-only argument of 0 asks for every user's jobs on the queue, not just this
        // user's.
        count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.toUtf8().constData(), 0, which);
        failed = count < 0;
        // libcups reports failure as a negative count. Clamping it to 0 keeps the destructor's
        // cupsFreeJobs call harmless.
        count = std::max(count, 0);
    }
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;
    ~JobList() { cupsFreeJobs(count, jobs); }

    bool failed = false;
    int count = 0;
    cups_job_t* jobs = nullptr;
};

// Throws the spooler's error about a job, cancelling the job first when there is one.
[[noreturn]] void abandonJob(const QByteArray& queue, int id) {
    // The Failure is built before cancelling because cupsCancelJob2 overwrites the last error with
    // its own result.
    const Failure failure(static_cast<long>(cupsLastError()), text(cupsLastErrorString()), kSource);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), id, 0);
    throw failure;
}

}  // namespace

// A queue that does not exist is a failure here, unlike in JobStates.
int ActiveJobCount(const QString& name) {
    const JobList list(name, CUPS_WHICHJOBS_ACTIVE);
    if (list.failed) {
        throwLastError();
    }
    return list.count;
}

int SubmitPdf(const QString& name, const QString& title, const QString& media,
              const QByteArray& pdf) {
    const QByteArray queue = name.toUtf8();
    const QByteArray utf8Title = title.toUtf8();
    const QByteArray mediaName = media.toUtf8();
    cups_option_t* options = nullptr;
    // With a starting count of 0 and a null list, this builds a one-option list. The list is freed
    // once cupsCreateJob has used it.
    const int optionCount = cupsAddOption("media", mediaName.constData(), 0, &options);
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), utf8Title.constData(),
                                 optionCount, options);
    cupsFreeOptions(optionCount, options);
    // A job id of 0 means the scheduler created no job, so there is nothing to cancel.
    if (id == 0) {
        throwLastError();
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), id, utf8Title.constData(),
                          CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        abandonJob(queue, id);
    }
    const bool written =
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(),
                             static_cast<std::size_t>(pdf.size())) == HTTP_STATUS_CONTINUE;
    // The scheduler's answer is read in any case; it says why the document was refused.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
    // Either a failed write or an error status from the finish leaves the job without a usable
    // document, so the job is cancelled.
    if (!written || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
        abandonJob(queue, id);
    }
    return id;
}

std::map<int, int> JobStates(const QString& name) {
    std::map<int, int> states;
    const JobList list(name, CUPS_WHICHJOBS_ALL);
    // A queue the scheduler no longer has gives an empty map. Every other failure is thrown.
    if (list.failed && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        throwLastError();
    }
    for (int i = 0; i < list.count; ++i) {
        // Job ids are unique per scheduler, so emplace never meets a key twice within one list.
        states.emplace(list.jobs[i].id, static_cast<int>(list.jobs[i].state));
    }
    return states;
}

}  // namespace quorvane::cupsqueue
