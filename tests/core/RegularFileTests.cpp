/*
 * Creates files, links and a pipe in a temporary directory and checks which of them the CUtil
 * functions open or read, and what reason they give when they refuse. A link counts as what it
 * points to, so one to a regular file is read and one to a device is not. The directory is removed
 * with its QTemporaryDir, so each test keeps that object alive while it uses the paths.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "core/files/RegularFile.h"

namespace {

std::string Write(const QTemporaryDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(RegularFileTest, ReadsARegularFileAndALinkToOneWhole)
{
    QTemporaryDir dir;
    const std::string path = Write(dir, "table.tsv", "abc\n");
    const std::string link = dir.path().toStdString() + "/link.tsv";
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    for (const std::string& p : {path, link}) {
        const auto bytes = CUtil::ReadRegularFile(p, 16);
        ASSERT_TRUE(bytes) << p;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "abc\n");
    }
}

// Each of these once blocked the caller forever or read until memory ran out.
TEST(RegularFileTest, RefusesWhatIsNotARegularFileAtOnce)
{
    QTemporaryDir dir;
    const std::string fifo = dir.path().toStdString() + "/pipe.package";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.path().toStdString() + "/zero.tsv";
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    for (const std::string& p : {fifo, zero, dir.path().toStdString()}) {
        std::string why;
        QFile file;
        EXPECT_FALSE(CUtil::OpenRegularFileForRead(p, file, &why)) << p;
        EXPECT_EQ(why, "not a regular file") << p;
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(CUtil::ReadRegularFile(p, 1 << 20, &why)) << p;
        EXPECT_EQ(why, "not a regular file") << p;
    }
}

TEST(RegularFileTest, SaysWhyAMissingOrTooLargeFileIsNotRead)
{
    QTemporaryDir dir;
    std::string why;
    EXPECT_FALSE(CUtil::ReadRegularFile(dir.path().toStdString() + "/missing", 16, &why));
    EXPECT_EQ(why, "No such file or directory");
    // One byte over the limit of 16; the limit itself is allowed, as the read with 17 shows.
    const std::string big = Write(dir, "big.tsv", std::string(17, 'x'));
    EXPECT_FALSE(CUtil::ReadRegularFile(big, 16, &why));
    EXPECT_EQ(why, "larger than 16 bytes");
    EXPECT_TRUE(CUtil::ReadRegularFile(big, 17));
}

TEST(RegularFileTest, OpensANameThatIsNotUtf8)
{
    QTemporaryDir dir;
    // 0xE9 followed by a dot is not valid UTF-8, so a path converted through text could lose the
    // byte and miss the file.
    const std::string path = Write(dir, "Caf\xe9.package", "DBPF");
    QFile file;
    ASSERT_TRUE(CUtil::OpenRegularFileForRead(path, file));
    EXPECT_EQ(file.readAll(), QByteArray("DBPF"));
}

} // namespace
