#pragma once
// HTTP GET, polled from the frame loop: no thread of the game's waits on the network.
#include <memory>
#include <string>

namespace tg {

class HttpRequest {
 public:
  // Releasing a request that is still in flight cancels it.
  virtual ~HttpRequest() = default;
  virtual bool isDone() const = 0;
  // Meaningful once done: the server could not be reached or the transfer broke off.
  // A response with an HTTP error status is not a network error.
  virtual bool isNetworkError() const = 0;
  // HTTP status of the response; 0 while not done or after a network error.
  virtual long responseCode() const = 0;
  virtual const std::string& body() const = 0;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Creates the request and sends it at once.
  virtual std::unique_ptr<HttpRequest> Get(const std::string& url) = 0;
  // Moves transfers on without blocking; the engine calls it once per frame.
  virtual void Poll() = 0;
};

}  // namespace tg
