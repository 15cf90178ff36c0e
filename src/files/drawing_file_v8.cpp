#include "files/drawing_file_v8.h"

#include "files/native_drawing_io.h"

namespace qz {

int WriteDrawingV8(TMDIChild& doc, std::string_view path, bool backup, std::string* failure) {
  return WriteNativeDrawing(doc, path, NativeVersion::V8, backup, failure);
}

int WriteDrawingV8(TMDIChild& doc, const platform::SaveTarget& target, bool backup, std::string* failure) {
  return WriteNativeDrawing(doc, target, NativeVersion::V8, backup, failure);
}

int ReadDrawingV8(TMDIChild& doc, std::string_view path) {
  return ReadNativeDrawing(doc, path, NativeVersion::V8, false);
}

int MergeDrawingV8(TMDIChild& doc, std::string_view path) {
  return ReadNativeDrawing(doc, path, NativeVersion::V8, true);
}

}  // namespace qz
