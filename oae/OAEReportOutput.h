#pragma once

class SubjectInfo;
class TestInfo;

// Shows the report page of one OAE test in the full-window preview.
void previewOAEReport(const SubjectInfo &subject, const TestInfo &test);
