#pragma once

// The Wine prefix that each Wine test runs on a copy of is booted once for the Wine version the
// suite was configured with, and kept in the build tree. CTest boots it before the first Wine
// test, and after the last one ends the wineserver of every copy and removes the copies, so
// that a test its timeout kills leaves neither behind.

// Boots the prefix unless it is there already; false if Wine failed to.
bool BootWinePrefix();
// Ends the processes and wineserver of each copy of the prefix, and of a boot cut short, and
// removes them with their wineserver folders in /tmp; false if any is left.
bool RemoveWinePrefixCopies();
