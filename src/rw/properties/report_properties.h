// The report properties of the application, report screens, report widgets and structure nodes, and their names.
#pragma once

#include "objects/properties.h"

namespace kov {

struct rw_node_rec;

void rw_properties_install();

// A node property by id, as KPL gets and sets it: 0, or a PR_E_ code.
int rw_node_property_get(rw_node_rec& node, int property, PropValue& value);
int rw_node_property_set(rw_node_rec& node, int property, const PropValue& value);

}  // namespace kov
