#pragma once
// The launcher's one HTTPS GET routine, on libcurl. Certificate and host-name checks are
// always on, only https is spoken, and redirects are followed only to https addresses.

#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace OV::Launcher {

inline constexpr const char* kUserAgent = "OV-Kilnbridge-Launcher";
// Name resolution, connection and TLS handshake together.
inline constexpr long kConnectTimeoutMs = 5000;

// Where requests go: port 443 and the system's certificate authorities, unless tests point
// them at a loopback server that presents a certificate from an authority of their own.
// There is no way to turn the checks off.
struct HttpEndpoint {
    std::optional<uint16_t> port;
    std::filesystem::path caBundle;
};
// The endpoint in use: the real one unless a test put its own in the launcher's seams.
const HttpEndpoint& GetHttpEndpoint();

struct HttpRequest {
    std::string host;
    std::string path;         // begins with "/"
    std::string extraHeader;  // one header line without the line end, or empty
    long receiveTimeoutMs = 5000;  // longest wait without a byte arriving
    size_t chunkBytes = 0;         // largest body chunk handed over at once; 0: libcurl's
};

struct HttpResponse {
    long status = 0;
    // False when the peer closed before the whole body it announced had arrived;
    // failure then holds the network error for callers that treat it as one.
    bool complete = true;
    std::string failure;
};

// Receives one chunk of a 200 answer's body; an error ends the exchange.
using HttpBodySink = std::function<Core::Status(std::span<const char> chunk)>;

// Sends the GET and follows redirects. The body of a final 200 answer goes to sink chunk
// by chunk as it arrives; any other final status ends the exchange without reading the
// body and is returned as the status. An error from sink is returned unchanged; any
// network failure gives FormatNetworkError.
Core::Result<HttpResponse> HttpGet(const HttpRequest& request, const HttpBodySink& sink);

// "Cannot reach GitHub (<cause>). Check your connection."
std::string FormatNetworkError(std::string_view cause);

}  // namespace OV::Launcher
