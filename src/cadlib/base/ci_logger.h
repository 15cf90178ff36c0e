#pragma once
// The registry of loggers that receive the library's file-operation events.
#include <cstdint>
#include <string>

namespace cadlib {

enum TciLogOperation : uint8_t {
  loOtherAction, loOpen, loSave, loClose, loException, loClipboardCopy, loClipboardPaste,
  loCreateNew
};

struct TciLogParam {
  TciLogOperation Operation = loOtherAction;
  uint64_t Value = 0;
  void* Sender = nullptr;
  std::string Message;
};

/// A receiver of events; every logger overrides FileLogging.
class TciLogger {
 public:
  virtual ~TciLogger() = default;
  virtual void FileLogging(const TciLogParam& param) = 0;
};

/// Appends the logger (registering it twice makes it hear every event
/// twice); its index. Loggers still registered at shut-down are destroyed
/// with the registry.
int RegisterLogger(TciLogger* logger);
/// Removes the logger's first registration; false when it had none. The
/// registry goes away with its last logger.
bool UnRegisterLoger(TciLogger* logger);
/// True while at least one logger is registered.
bool LoggersExist();
/// Hands the event to every logger in registration order.
void FileLoging(const TciLogParam& param);
void FileLoging(TciLogOperation operation, void* sender, const std::string& message,
                uint64_t value);

}  // namespace cadlib
