#pragma once
// Makes the modules built into the program known under the library names the program loads
// them by (CUtil::LoadModule). Called once at start-up, before the modules are loaded.

void RegisterBuiltInModules();
