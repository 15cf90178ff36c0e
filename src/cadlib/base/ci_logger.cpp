#include "cadlib/base/ci_logger.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace cadlib {

namespace {

// Exists from the first registration until the last logger leaves. At
// shut-down it destroys the loggers still in it (each once).
struct LoggerList {
  std::vector<TciLogger*> loggers;
  ~LoggerList() {
    std::vector<TciLogger*> unique = loggers;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    for (TciLogger* l : unique) delete l;
  }
};

std::unique_ptr<LoggerList>& Logs() {
  static std::unique_ptr<LoggerList> logs;
  return logs;
}

}  // namespace

int RegisterLogger(TciLogger* logger) {
  auto& logs = Logs();
  if (!logs) logs = std::make_unique<LoggerList>();
  logs->loggers.push_back(logger);
  return int(logs->loggers.size()) - 1;
}

bool UnRegisterLoger(TciLogger* logger) {
  auto& logs = Logs();
  if (!logs) return false;
  auto it = std::find(logs->loggers.begin(), logs->loggers.end(), logger);
  bool found = it != logs->loggers.end();
  if (found) logs->loggers.erase(it);
  if (logs->loggers.empty()) {
    logs->loggers.clear();
    logs.reset();
  }
  return found;
}

bool LoggersExist() { return Logs() != nullptr; }

void FileLoging(const TciLogParam& param) {
  auto& logs = Logs();
  if (!logs) return;
  std::vector<TciLogger*> copy = logs->loggers;  // a logger may unregister itself
  for (TciLogger* l : copy) l->FileLogging(param);
}

void FileLoging(TciLogOperation operation, void* sender, const std::string& message,
                uint64_t value) {
  TciLogParam p;
  p.Operation = operation;
  p.Sender = sender;
  p.Message = message;
  p.Value = value;
  FileLoging(p);
}

}  // namespace cadlib
