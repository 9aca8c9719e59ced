#pragma once

// Registers the value types that the device link's signals carry, so they can
// also travel through queued connections. Safe to call more than once.
void registerDeviceMetaTypes();
