// The picture folder's kinds in the class registry, so that the XML form
// can make them by name. In a file of its own: the registry is reached from
// every reading, and a reader that draws nothing (the CAD panel's, a
// reference looked up by name) takes nothing of the drawing code with it.
#include <mutex>

#include "cadlib/draw/ci_device.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/draw/ci_xrefs.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_properties.h"

namespace cadlib {

void RegisterPictureKinds() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFXref::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFXref); });
    AddClass(TciDXFInsertXRef::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFInsertXRef); });
    AddClass(TciCADFill::StaticClass(), [] { return static_cast<TciObject*>(new TciCADFill); });
  });
}

}  // namespace cadlib
