// The entity kinds and table entries whose classes the model's class
// registry makes (by XML name), gathered in one table. The model calls
// RegisterEntityKinds() when a converter is made; this file, not the model,
// includes the kinds, so the kinds may include the model freely.
#include "cadlib/ci_dictionaries.h"
#include "cadlib/ci_dimensions.h"
#include "cadlib/ci_fields.h"
#include "cadlib/ci_hatches.h"
#include "cadlib/ci_images.h"
#include "cadlib/ci_inserts.h"
#include "cadlib/ci_leaders.h"
#include "cadlib/ci_model.h"
#include "cadlib/ci_multilines.h"
#include "cadlib/ci_polylines.h"
#include "cadlib/ci_splines.h"
#include "cadlib/ci_styles.h"
#include "cadlib/ci_table_styles.h"
#include "cadlib/ci_texts.h"
#include "cadlib/ci_viewports.h"
#include "cadlib/ci_wipeouts.h"

namespace cadlib {

void RegisterEntityKinds() {
  // Each registers its classes once, however often it is called.
  static void (*const kKinds[])() = {
      RegisterDictionaryClasses, RegisterFieldClasses,     RegisterPolylineClasses, RegisterStyleClasses,
      RegisterDimensionClasses,  RegisterInsertClasses,    RegisterImageClasses,    RegisterHatchClasses,
      RegisterWipeoutClasses,    RegisterMultilineClasses, RegisterTableStyleClasses, RegisterSplineClasses,
      RegisterLeaderClasses,     RegisterViewportClasses,  RegisterTextClasses,
  };
  for (auto kind : kKinds) kind();
}

}  // namespace cadlib
