// An include up the layers.
#include "shell/main_form.h"
#include "appstate/text_utils.h"
