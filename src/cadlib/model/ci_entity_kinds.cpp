// The entity kinds and table entries whose classes the model's class
// registry makes (by XML name), gathered in one table. The model calls
// RegisterEntityKinds() when a converter is made; this file, not the model,
// includes the kinds, so the kinds may include the model freely.
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_dimensions.h"
#include "cadlib/model/ci_fields.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_multilines.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/model/ci_wipeouts.h"
#include "cadlib/model/ci_xml_sections.h"

#include <mutex>

namespace cadlib {

namespace {

// Kinds whose files keep no registration of their own: proxies and the
// two sections of the XML form (made without a converter; reading gives
// them the drawing's).
void RegisterOwnKinds() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFProxy::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFProxy); });
    AddClass(TciDXFSectionHeader::StaticClass(),
             [] { return static_cast<TciObject*>(new TciDXFSectionHeader(nullptr)); });
    AddClass(TciDXFSectionEntities::StaticClass(),
             [] { return static_cast<TciObject*>(new TciDXFSectionEntities(nullptr)); });
  });
}

}  // namespace

void RegisterEntityKinds() {
  // Each registers its classes once, however often it is called.
  static void (*const kKinds[])() = {
      RegisterDictionaryClasses, RegisterFieldClasses,     RegisterPolylineClasses, RegisterStyleClasses,
      RegisterDimensionClasses,  RegisterInsertClasses,    RegisterImageClasses,    RegisterHatchClasses,
      RegisterWipeoutClasses,    RegisterMultilineClasses, RegisterTableStyleClasses, RegisterSplineClasses,
      RegisterLeaderClasses,     RegisterViewportClasses,  RegisterTextClasses,      RegisterOwnKinds,
      RegisterPictureKinds,
  };
  for (auto kind : kKinds) kind();
}

}  // namespace cadlib
