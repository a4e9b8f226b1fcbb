/*
 * Checks the text lines built from a socket layer's startup record, and how CWinsock negotiates a
 * version and keeps that record. The line tests feed a fixed record to SocketLayerLines, so their
 * expected strings hold on every machine. The startup tests run the real platform layer through
 * CWinsock and look at its state, error and granted version.
 */
#include "engine/CWinsock.h"
#include "output/SocketLayerLines.h"
#include "platform/NetworkInfo.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::StartupRecord;

namespace {

StartupRecord sampleRecord()
{
    StartupRecord record;
    // The low byte is the major version and the high byte the minor, so this is 1.1.
    record.version = 0x0101;
    record.highVersion = 0x0101;
    record.description = "Linux 6.1.0 socket layer, GNU C Library 2.36";
    record.systemStatus = "Running on x86_64";
    record.maxSockets = 1024;
    record.maxDatagram = 65507;
    return record;
}

} // namespace

TEST(CWinsockTest, StartedLineIsTheDescriptionAndTwoBlanks)
{
    EXPECT_EQ(SocketLayerLines::startedLine(sampleRecord()),
              "Linux 6.1.0 socket layer, GNU C Library 2.36  started OK.\\par }");
}

TEST(CWinsockTest, RecordTextsAreEscaped)
{
    StartupRecord record = sampleRecord();
    record.description = "odd {layer} \\ 100%s";
    record.systemStatus = "{busy}";
    // Braces and backslashes are RTF syntax, so each gains a backslash; the percent sign passes
    // through unchanged.
    EXPECT_EQ(SocketLayerLines::startedLine(record), "odd \\{layer\\} \\\\ 100%s  started OK.\\par }");
    const auto lines = SocketLayerLines::informationLines(record);
    // ASSERT stops the test here, since the indexing below needs all six lines.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2].text, "{Description: odd \\{layer\\} \\\\ 100%s} \\par }");
    EXPECT_EQ(lines[3].text, "{System Status: \\{busy\\}} \\par }");
}

TEST(CWinsockTest, InformationReportHasSixLinesTitleInBold)
{
    const auto lines = SocketLayerLines::informationLines(sampleRecord());
    ASSERT_EQ(lines.size(), 6);
    const QStringList texts{
        "\\par {Winsock Information} \\par }",
        "{Version: 1.1} \\par }",
        "{Description: Linux 6.1.0 socket layer, GNU C Library 2.36} \\par }",
        "{System Status: Running on x86_64} \\par }",
        "{Maximum sockets per process: 1024} \\par }",
        "{Maximum datagram packet size: 65507} \\par }",
    };
    const QList<int> styles{2, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].text, texts[i]) << "line " << i;
        EXPECT_EQ(int(lines[i].style), styles[i]) << "line " << i;
    }
}

TEST(CWinsockTest, VersionShowsTheLowByteFirst)
{
    // The sample's 0x0101 reads 1.1 in either byte order, so two different bytes are needed to
    // show which comes first.
    StartupRecord record = sampleRecord();
    record.version = 0x0201; // major 1 (low byte), minor 2
    EXPECT_EQ(SocketLayerLines::informationLines(record)[1].text, "{Version: 1.2} \\par }");
}

TEST(CWinsockTest, StartupKeepsTheSystemRecord)
{
    CWinsock winsock;
    ASSERT_EQ(winsock.Startup(), CWinsock::Good);
    EXPECT_EQ(winsock.lastError(), 0);
    EXPECT_FALSE(winsock.grantedOtherVersion());
    // The description depends on the machine, so the expected one is fetched from the platform
    // with the same version request.
    StartupRecord expected;
    platform::startupSocketLayer(0x0101, expected);
    EXPECT_EQ(winsock.record().description, expected.description);
    EXPECT_EQ(winsock.record().maxDatagram, 65507);
    EXPECT_EQ(winsock.Cleanup(), CWinsock::Good);
}

TEST(CWinsockTest, VersionBelowOnePointOneFails)
{
    // Low byte 1, high byte 0: version 1.0, just under the lowest accepted.
    CWinsock winsock(0x0001);
    EXPECT_EQ(winsock.Startup(), CWinsock::Failed);
    EXPECT_EQ(winsock.state(), CWinsock::Failed);
    EXPECT_EQ(winsock.lastError(), 10092);
}

TEST(CWinsockTest, HigherVersionIsGrantedOnePointOneAndFlagged)
{
    // A request for 2.2 still succeeds, so Good alone does not mean the requested version was
    // granted; grantedOtherVersion() tells the difference.
    CWinsock winsock(0x0202);
    EXPECT_EQ(winsock.Startup(), CWinsock::Good);
    EXPECT_TRUE(winsock.grantedOtherVersion());
    EXPECT_EQ(winsock.record().version, 0x0101);
}
