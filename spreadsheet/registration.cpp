/*
 * Binds the kit, prepares the book class, then registers with the host each class record that has
 * a name, skipping null-named ones.
 */
#include <initializer_list>

#include "class_registration.h"
#include "libxl_table.h"
#include "plugin_main.h"
#include "wrappers.h"

void RegistrationXL() {
  InitPluginPart("XL");
  BindLinkedLibxl();
  PrepareBookClass();
  for (ClassDefinition* c : {&gFilterColumnClass, &gAutoFilterClass, &gFormatClass, &gFontClass, &gSheetClass,
                             &gBookClass, &gCopyOptionsClass})
    if (c->name) RegisterClassDefinition(c);
}
