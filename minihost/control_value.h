#pragma once

// The effect's record of control values meets the host's stored values here: the tables
// of controls name a field of the record, the host hands out and takes ParamValue.

#include "minihost/param_store.h"
#include "render/pre_render_data.h"

namespace boxwander::minihost {

// The field's value as the host stores it: the colour as PF_Pixel, every other as it is.
ParamValue HostValueOf(const ControlValues& values, ControlField field);

// The field set from what the host hands out; throws std::bad_variant_access when the
// value's form is not the field's.
void StoreHostValue(ControlValues& values, ControlField field, const ParamValue& value);

}  // namespace boxwander::minihost
