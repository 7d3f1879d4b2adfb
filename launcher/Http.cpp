/*
 * Performs a blocking HTTPS GET through libcurl and streams the body of a 200 answer to the
 * caller's sink. HttpGet configures a handle, and OnBody, called from inside curl_easy_perform,
 * either passes a chunk on or stops the transfer. The two share an Exchange on HttpGet's stack,
 * where OnBody leaves the reason for a stop, because libcurl itself reports just a write error.
 * HttpGet therefore looks at that reason before it interprets libcurl's result code.
 */
#include "launcher/Http.h"

#include "launcher/LauncherSeams.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

namespace OV::Launcher {
namespace {

// Concurrent first callers wait in call_once until the initialization has finished, so HttpGet
// creates no handle before it.
void InitializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Exchange {
    CURL* curl = nullptr;
    const HttpBodySink* sink = nullptr;
    std::optional<Core::Error> sinkError;
    long stoppedStatus = 0;  // a final answer other than 200, whose body is not read
};

// libcurl passes 1 for the unnamed size argument, so count alone is the length in bytes.
size_t OnBody(char* data, size_t, size_t count, void* user) {
    Exchange& exchange = *static_cast<Exchange*>(user);
    long status = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl discards the bodies of redirects it follows, so the status seen here is that of the
    // final answer.
    if (status != 200) {
        exchange.stoppedStatus = status;
        return CURL_WRITEFUNC_ERROR;
    }
    // For an empty chunk 0 equals the count, which libcurl takes as success; the sink is not
    // called.
    if (count == 0) return 0;
    if (Core::Status accepted = (*exchange.sink)(std::span<const char>(data, count)); !accepted) {
        exchange.sinkError = std::move(accepted).TakeError();
        return CURL_WRITEFUNC_ERROR;
    }
    return count;
}

}  // namespace

const HttpEndpoint& GetHttpEndpoint() {
    static const HttpEndpoint real;
    // With an override set, the reference points into the seams table and is good only until that
    // member is changed or reset.
    return g_LauncherSeams.httpEndpoint ? *g_LauncherSeams.httpEndpoint : real;
}

std::string FormatNetworkError(std::string_view cause) {
    return fmt::format("Cannot reach GitHub ({}). Check your connection.", cause);
}

Core::Result<HttpResponse> HttpGet(const HttpRequest& request, const HttpBodySink& sink) {
    InitializeCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return Core::MakeError(FormatNetworkError("the network library could not start"));

    const HttpEndpoint& endpoint = GetHttpEndpoint();
    const std::string url = endpoint.port ? fmt::format("https://{}:{}{}", request.host, *endpoint.port, request.path)
                                          : fmt::format("https://{}{}", request.host, request.path);
    // libcurl keeps just the pointer to this list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (!request.extraHeader.empty()) headers.reset(curl_slist_append(nullptr, request.extraHeader.c_str()));

    Exchange exchange{curl.get(), &sink, std::nullopt, 0};
    char detail[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    // Rounds up to whole seconds, the unit of the low-speed option: 5000 ms gives 5, and 1 ms
    // gives 1 rather than 0, which would switch the stall check off.
    const long stallSeconds = (request.receiveTimeoutMs + 999) / 1000;
    const bool configured =
        curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs) == CURLE_OK &&
        // A receive time-out: the exchange ends when no byte arrives for that long.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stallSeconds) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange) == CURLE_OK &&
        (request.chunkBytes == 0 ||
         curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(request.chunkBytes)) == CURLE_OK) &&
        (endpoint.caBundle.empty() ||
         (curl_easy_setopt(c, CURLOPT_CAINFO, endpoint.caBundle.c_str()) == CURLE_OK &&
          curl_easy_setopt(c, CURLOPT_CAPATH, nullptr) == CURLE_OK));
    if (!configured) return Core::MakeError(FormatNetworkError("the network library refused a setting"));

    const CURLcode code = curl_easy_perform(c);
    // Must come first: a sink error also surfaces as CURLE_WRITE_ERROR, and the sink's own message
    // would be lost.
    if (exchange.sinkError) return std::move(*exchange.sinkError);
    const std::string cause = detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
    // A 404 with a body ends here: OnBody stored 404 and stopped the transfer, which is an answer
    // and not a network failure.
    if (code == CURLE_WRITE_ERROR && exchange.stoppedStatus != 0) return HttpResponse{exchange.stoppedStatus, true, {}};

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // An answer without a body never reaches OnBody, so a bodiless 404 is returned from here.
    if (code == CURLE_OK) return HttpResponse{status, true, {}};
    // The bytes that did arrive have already gone to the sink, so the caller must check complete
    // before using them.
    if (code == CURLE_PARTIAL_FILE && status != 0) return HttpResponse{status, false, FormatNetworkError(cause)};
    return Core::MakeError(FormatNetworkError(cause));
}

}  // namespace OV::Launcher
