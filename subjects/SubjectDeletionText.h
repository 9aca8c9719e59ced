#pragma once

#include <QString>

// The question before a batch deletion. Its words are fixed texts picked by
// the display language, not translations: "是否删除 2 位受试者（其中包含 3
// 条测试信息）?"; empty for a language the station does not know.
QString subjectDeletionQuestion(const QString &language, int subjects, int tests);
