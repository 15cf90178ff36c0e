#include "files/drawing_file_v7.h"

#include "files/native_drawing_io.h"

namespace qz {

int WriteDrawingV7(TMDIChild& doc, std::string_view path, bool backup, std::string* failure) {
  return WriteNativeDrawing(doc, path, NativeVersion::V7, backup, failure);
}

int WriteDrawingV7(TMDIChild& doc, const platform::SaveTarget& target, bool backup, std::string* failure) {
  return WriteNativeDrawing(doc, target, NativeVersion::V7, backup, failure);
}

int ReadDrawingV7(TMDIChild& doc, std::string_view path) {
  return ReadNativeDrawing(doc, path, NativeVersion::V7, false);
}

}  // namespace qz
