#pragma once

#include <QString>

// What the subject lists need of the file to page and search 100,000
// subjects quickly: an index in list order on the summary rows, narrow
// covering indexes for the four search fields, and two triggers that keep
// exactly one summary row per subject (so that the list can be read in
// index order, untested subjects last). Made once per file: when the
// triggers exist nothing is done. The missing summary rows of an older file
// are filled and orphaned ones removed in the same transaction.
bool ensureSubjectListIndexes(const QString &connection);

// Gives the connection a page cache (32 MB) that holds the list and search
// indexes of 100,000 subjects, so that a search does not decipher the same
// pages again at every keystroke. The cache grows only as pages are read.
bool keepSubjectListIndexesCached(const QString &connection);
