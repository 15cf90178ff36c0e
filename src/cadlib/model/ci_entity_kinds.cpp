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
#include "cadlib/model/ci_splines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/model/ci_wipeouts.h"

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
