// SPDX-License-Identifier: GPL-3.0-or-later
#include "Artwork.h"

#include "Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobrin::bridge {

namespace {

// Limit for the whole transfer, redirects included, passed as CURLOPT_TIMEOUT_MS.
constexpr long fetchTimeoutMilliseconds = 10'000;

// ASCII-only: each letter of the text is lowered before comparison, so the prefix must be given in
// lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// libcurl and the TLS, Kerberos and LDAP libraries behind it cost several megabytes of resident
// memory as soon as they are loaded, and most players never give an http(s) cover. So the library
// is opened on the fetch thread at the first download instead of being linked.
struct CurlApi {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* handle) = nullptr;
    void (*easyCleanup)(CURL* handle) = nullptr;

    // Resolves every entry point before using any. A missing symbol or a failed global init makes
    // run report each fetch as failed.
    bool load() {
        // RTLD_LOCAL keeps curl's symbols out of the global namespace, so they do not satisfy
        // other libraries' lookups.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        globalInit = reinterpret_cast<decltype(globalInit)>(dlsym(library, "curl_global_init"));
        easyInit = reinterpret_cast<decltype(easyInit)>(dlsym(library, "curl_easy_init"));
        easySetopt = reinterpret_cast<decltype(easySetopt)>(dlsym(library, "curl_easy_setopt"));
        easyPerform = reinterpret_cast<decltype(easyPerform)>(dlsym(library, "curl_easy_perform"));
        easyCleanup = reinterpret_cast<decltype(easyCleanup)>(dlsym(library, "curl_easy_cleanup"));
        if (!globalInit || !easyInit || !easySetopt || !easyPerform || !easyCleanup)
            return false;
        return globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }
};

// State shared by the write and progress callbacks of one transfer. The flags point at the
// fetcher's own atomics.
struct Download {
    std::string bytes;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
};

size_t collect(char* data, size_t size, size_t count, void* userdata) {
    auto* download = static_cast<Download*>(userdata);
    const size_t length = size * count;
    // Checked before appending, so the buffer never passes maximumArtworkBytes, even when the
    // server gave no length or a wrong one.
    if (download->bytes.size() + length > maximumArtworkBytes) {
        download->tooLarge = true;
        return 0; // makes curl fail the transfer
    }
    download->bytes.append(data, length);
    return length;
}

// curl calls this at least once a second even while a server sends nothing, which bounds how long a
// cancelled download lingers.
int progress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* download = static_cast<Download*>(userdata);
    // A nonzero return aborts the transfer with an error, which download then reports as
    // cancelled.
    return download->stopping->load() || download->cancelled->load() ? 1 : 0;
}

ArtworkFetcher::Outcome download(const CurlApi& curl, const std::string& url,
                                 const std::atomic<bool>& stopping, const std::atomic<bool>& cancelled,
                                 std::string& bytes) {
    // Each download uses a fresh handle, cleaned up before the outcome is decided, so no setting
    // carries over to the next URL.
    CURL* handle = curl.easyInit();
    if (!handle)
        return ArtworkFetcher::Outcome::failed;
    Download result;
    result.stopping = &stopping;
    result.cancelled = &cancelled;
    const auto set = curl.easySetopt;
    set(handle, CURLOPT_URL, url.c_str());
    // Only the web: a redirect must not turn a player's URL into a local file or another protocol.
    set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_FOLLOWLOCATION, 1L);
    set(handle, CURLOPT_MAXREDIRS, 5L);
    set(handle, CURLOPT_TIMEOUT_MS, fetchTimeoutMilliseconds);
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_FAILONERROR, 1L);
    set(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maximumArtworkBytes));
    set(handle, CURLOPT_USERAGENT, "Tobrin");
    set(handle, CURLOPT_WRITEFUNCTION, collect);
    set(handle, CURLOPT_WRITEDATA, &result);
    set(handle, CURLOPT_XFERINFOFUNCTION, progress);
    set(handle, CURLOPT_XFERINFODATA, &result);
    set(handle, CURLOPT_NOPROGRESS, 0L);
    // Blocks this thread until the transfer ends, fails or is aborted by progress.
    const CURLcode code = curl.easyPerform(handle);
    curl.easyCleanup(handle);
    // Checked first because an aborted transfer also returns an error code, which must not read as
    // failed.
    if (cancelled || stopping)
        return ArtworkFetcher::Outcome::cancelled;
    // There are two routes here: a declared size over the limit fails with
    // CURLE_FILESIZE_EXCEEDED, and a body that outgrows it is stopped by collect.
    if (result.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return ArtworkFetcher::Outcome::tooLarge;
    if (code != CURLE_OK)
        return ArtworkFetcher::Outcome::failed;
    bytes = std::move(result.bytes);
    return ArtworkFetcher::Outcome::fetched;
}

struct DataUrl {
    std::string_view payload;
    bool isBase64 = false;
};

// A header longer than this is no media type anyone sends.
constexpr size_t maximumDataUrlHeader = 1024;

std::optional<DataUrl> splitDataUrl(std::string_view url) {
    // The comma is searched for only in the first 1024 characters, so a huge payload with no
    // header is not scanned.
    const size_t comma = url.substr(0, maximumDataUrlHeader).find(',');
    // Callers have already matched data:, so the header starts at index 5, and a comma before that
    // cannot end a header.
    if (comma == std::string_view::npos || comma < 5)
        return std::nullopt;
    const std::string_view header = url.substr(5, comma - 5);
    // For data:image/png;base64,AAAA the header is image/png;base64, so isBase64 is true and the
    // payload is AAAA.
    const bool isBase64 =
        header.size() >= 7 && startsWithIgnoringCase(header.substr(header.size() - 7), ";base64");
    return DataUrl{url.substr(comma + 1), isBase64};
}

} // namespace

ArtworkLocation locateArtwork(std::string_view url) {
    // For http and data only the scheme is reported; the path is filled in just for file URLs.
    if (startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://"))
        return {ArtworkScheme::http, {}};
    if (startsWithIgnoringCase(url, "data:"))
        return {ArtworkScheme::data, {}};
    // Any other scheme yields the default location.
    if (!startsWithIgnoringCase(url, "file://"))
        return {};
    std::string_view rest = url.substr(7);
    // file:///path and file://localhost/path name this machine; another host is not ours to read.
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return {};
    rest = rest.substr(slash);
    // A query or fragment is cut before decoding, so a literal ? or # in a file name must arrive
    // percent-encoded.
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto path = percentDecode(rest);
    // A decoded NUL would end the path early once it reaches the C library, so such a path is
    // refused.
    if (!path || path->find('\0') != std::string::npos)
        return {};
    return {ArtworkScheme::file, std::move(*path)};
}

std::optional<uint64_t> artworkFileSize(const std::string& path) {
    struct stat status {};
    // stat follows symlinks, so a link to a regular file is accepted, while directories, devices
    // and pipes are not.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto size = static_cast<uint64_t>(status.st_size);
    if (size > maximumArtworkBytes)
        return std::nullopt;
    return size;
}

std::optional<std::string> readArtworkFile(const std::string& path) {
    // O_NONBLOCK keeps open from hanging on a FIFO, and O_NOCTTY keeps a terminal from becoming
    // the controlling one, before fstat rejects what is not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    // Type and size are checked again on the open descriptor, since the path may now name a
    // different file than the one artworkFileSize saw.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) > maximumArtworkBytes) {
        close(fd);
        return std::nullopt;
    }
    std::string bytes;
    bytes.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    // The file may grow or shrink while it is read; the bytes actually read are what counts.
    for (;;) {
        if (done == bytes.size()) {
            // At the cap reading stops, so a file that grew past the limit comes back cut at
            // maximumArtworkBytes.
            if (bytes.size() >= maximumArtworkBytes)
                break;
            // A full buffer may mean the file grew, so it is extended by 64 KiB up to the cap. A
            // read of 0 then ends the loop.
            bytes.resize(std::min<size_t>(bytes.size() + 65536, maximumArtworkBytes));
        }
        const ssize_t count = read(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            close(fd);
            return std::nullopt;
        }
        if (count == 0)
            break;
        done += static_cast<size_t>(count);
    }
    close(fd);
    // Shrinks to the bytes actually read when the file got shorter than fstat said.
    bytes.resize(done);
    return bytes;
}

std::optional<std::string> decodeDataUrl(std::string_view url) {
    // The length is checked on the encoded text: decoding first would hold a refused picture twice.
    if (!isAcceptableArtworkUrl(url))
        return std::nullopt;
    const std::optional<DataUrl> data = splitDataUrl(url);
    if (!data)
        return std::nullopt;
    // Without ;base64 the payload is percent-encoded text.
    return data->isBase64 ? decodeBase64(data->payload) : percentDecode(data->payload);
}

bool isAcceptableArtworkUrl(std::string_view url) {
    // A URL that is not data: is limited only by its own length.
    if (!startsWithIgnoringCase(url, "data:"))
        return url.size() <= maximumOtherUrlBytes;
    if (url.size() > maximumDataUrlBytes)
        return false;
    const std::optional<DataUrl> data = splitDataUrl(url);
    if (!data)
        return false;
    // The decoded length is computed without decoding, so an oversized picture is refused before
    // any buffer is made for it.
    const std::optional<size_t> length =
        data->isBase64 ? base64DecodedLength(data->payload) : percentDecodedLength(data->payload);
    return length && *length <= maximumArtworkBytes;
}

UrlFingerprint fingerprintOf(std::string_view url) {
    // Pairs the length with a hash, so URLs can be compared without keeping their possibly large
    // text.
    return {url.size(), std::hash<std::string_view>{}(url)};
}

ArtworkFetcher::ArtworkFetcher(Completion completion) : m_completion(std::move(completion)) {
    // The worker starts here and runs until the destructor joins it. The completion is called on
    // that worker thread.
    m_thread = std::thread([this] { run(); });
}

ArtworkFetcher::~ArtworkFetcher() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so the waiting worker cannot miss it between its predicate check and
        // its sleep. The progress callback also reads it and aborts a running transfer.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ArtworkFetcher::fetch(const std::string& url) {
    {
        const std::lock_guard lock(m_mutex);
        // The same URL is already downloading and not cancelled, so any queued URL is dropped and
        // the running one kept.
        if (m_running == url && !m_cancelRunning) {
            m_waiting.reset();
            return;
        }
        // The same URL is already queued, so nothing changes.
        if (m_waiting == url)
            return;
        // Only the latest URL matters; one asked for earlier is given up unfinished.
        m_waiting = url;
        // A different URL cancels the running download; the worker then takes m_waiting.
        if (m_running)
            m_cancelRunning = true;
    }
    m_wake.notify_one();
}

void ArtworkFetcher::cancel() {
    const std::lock_guard lock(m_mutex);
    // The worker is not woken: it finishes the aborted transfer and goes back to waiting.
    m_waiting.reset();
    if (m_running)
        m_cancelRunning = true;
}

void ArtworkFetcher::run() {
    CurlApi curl;
    // libcurl is loaded once when the worker starts. If that fails, every request ends as failed
    // without a transfer.
    const bool loaded = curl.load();
    for (;;) {
        std::string url;
        {
            std::unique_lock lock(m_mutex);
            // Cleared before waiting, so fetch sees no running download while the worker is idle.
            m_running.reset();
            m_wake.wait(lock, [this] { return m_stopping || m_waiting; });
            if (m_stopping)
                return;
            url = std::move(*m_waiting);
            m_waiting.reset();
            m_running = url;
            // Reset for the new transfer, so a cancel meant for the previous one does not abort
            // it.
            m_cancelRunning = false;
        }
        std::string bytes;
        const Outcome outcome =
            loaded ? download(curl, url, m_stopping, m_cancelRunning, bytes) : Outcome::failed;
        // On shutdown the completion is skipped, even for a finished download.
        if (m_stopping)
            return;
        // Called without the mutex held. A cancelled or failed outcome arrives with empty bytes.
        m_completion(std::move(url), outcome, std::move(bytes));
    }
}

} // namespace tobrin::bridge
