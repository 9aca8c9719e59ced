// The hostile pictures the tests build cost what their bytes cost: a PNG of
// four times the rows takes about four times the CPU time to make, not
// sixteen. glibc grows a block in place or remaps it, which hides a build
// that copies what it has at every row; here a block that grows is moved
// as the sanitizers' allocator moves it, so such a build shows its cost.

#include "common/HostilePictures.h"

#include <QImageReader>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>

#ifndef __SANITIZE_ADDRESS__
// Every growth a new block and a copy; blocks come from the heap, not
// from fresh mappings, so the copy's cost is the copy.
extern "C" void *realloc(void *old, size_t size)
{
    if (!old)
        return malloc(size);
    if (size == 0) {
        free(old);
        return nullptr;
    }
    void *moved = malloc(size);
    if (!moved)
        return nullptr;
    const size_t had = malloc_usable_size(old);
    std::memcpy(moved, old, std::min(had, size));
    free(old);
    return moved;
}
#endif

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The least CPU time of a few builds of the large one-bit PNG the picture
// tests name, of the given rows: the least is the one others' load
// disturbed least.
double buildSeconds(quint32 rows)
{
    double least = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double start = threadCpuSeconds();
        const QByteArray bytes = HostilePictures::png(4097, rows, 1, 0);
        least = std::min(least, threadCpuSeconds() - start);
        if (bytes.size() < 100)
            return -1;
    }
    return least;
}

} // namespace

class TestHostilePictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef __SANITIZE_ADDRESS__
        QVERIFY(mallopt(M_MMAP_THRESHOLD, 512 << 20) == 1);
        QVERIFY(mallopt(M_TRIM_THRESHOLD, 512 << 20) == 1);
#endif
    }

    // The PNG is the picture it says: its reader sees its size.
    void pngIsThePictureItSays()
    {
        QByteArray bytes = HostilePictures::png(4097, 4096, 1, 0);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "png");
        QCOMPARE(reader.size(), QSize(4097, 4096));
    }

    // 2,048 rows against 8,192: a build that grows with its bytes costs
    // about 4 times as much (measured 3.5 to 4.2), one that copies its rows
    // again at each row 16 (measured 16 to 19); 8 is the line between them.
    void pngCostGrowsWithItsRows()
    {
        const double small = buildSeconds(2048);
        const double large = buildSeconds(8192);
        QVERIFY(small > 0 && large > 0);
        const double ratio = large / std::max(small, 1e-4);
        const QString measured =
            QStringLiteral("2048 rows %1 s, 8192 rows %2 s: %3 times").arg(small).arg(large).arg(ratio);
        qInfo("%s", qPrintable(measured));
        QVERIFY2(ratio < 8, qPrintable(measured));
    }
};

QTEST_MAIN(TestHostilePictures)
#include "tst_hostilepictures.moc"
