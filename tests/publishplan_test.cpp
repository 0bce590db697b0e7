// What a publishing run sends, replaces and may remove, and the ledger that
// remembers what was sent: plain values, no server.
#include "testkit.h"

#include "html/engine.h"
#include "jpegs.h"
#include "publish/ledger.h"
#include "publish/plan.h"
#include "publish/site.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using publish::Local;
using publish::Record;

QByteArray sha(char c)
{
    return QByteArray(64, c);
}

struct Case
{
    const char *name;
    std::vector<Local> local;
    QStringList pages;
    publish::Records ledger;
    bool resendAll;
    QStringList steps; // "+path" sent anew, "=path" replaced, in order
    QStringList touched;
    QStringList stale;
    QStringList read; // the files the plan had to read
};

TEST(PublishPlan, SendsOnlyWhatChangedInTheOrderVisitorsNeed)
{
    const std::vector<Local> album{{"a.jpg", 10, 1}, {"web/a.jpg", 5, 1}, {"b.jpg", 20, 1}, {"bg.gif", 3, 1},
        {"index1.html", 7, 1}, {"index2.html", 8, 1}, {"index3.html", 9, 1}};
    const QStringList pages{"index1.html", "index2.html", "index3.html"};
    publish::Records sentAll;
    for (const Local &l : album)
        sentAll.insert(l.path, Record{l.size, l.mtime, sha('0')});
    publish::Records edited = sentAll;
    edited["index2.html"].mtime = 0; // the page was written again...
    edited["index2.html"].sha256 = sha('1'); // ...with another caption
    edited["a.jpg"].mtime = 0; // touched, same bytes
    publish::Records withOld = sentAll;
    withOld.insert("old.jpg", Record{1, 1, sha('0')});
    withOld.insert("web/old.jpg", Record{1, 1, sha('0')});
    publish::Records resized = sentAll;
    resized["b.jpg"].size = 19;

    const Case cases[] = {
        {"first publish", album, pages, {}, false,
            {"+a.jpg", "+web/a.jpg", "+b.jpg", "+bg.gif", "+index2.html", "+index3.html", "+index1.html"}, {}, {},
            {"a.jpg", "web/a.jpg", "b.jpg", "bg.gif", "index1.html", "index2.html", "index3.html"}},
        {"unchanged: nothing read, nothing sent", album, pages, sentAll, false, {}, {}, {}, {}},
        {"one page changed, one photo only touched", album, pages, edited, false, {"=index2.html"}, {"a.jpg"}, {},
            {"a.jpg", "index2.html"}},
        {"a size differs: the file is read and replaced", album, pages, resized, false, {"=b.jpg"}, {}, {},
            {"b.jpg"}},
        {"stale files are only those the ledger holds", album, pages, withOld, false, {}, {},
            {"old.jpg", "web/old.jpg"}, {}},
        {"resend all", album, pages, sentAll, true,
            {"=a.jpg", "=web/a.jpg", "=b.jpg", "=bg.gif", "=index2.html", "=index3.html", "=index1.html"}, {}, {},
            {"a.jpg", "web/a.jpg", "b.jpg", "bg.gif", "index1.html", "index2.html", "index3.html"}},
        {"a single page goes last", {{"index.html", 1, 1}, {"a.jpg", 1, 1}}, {"index.html"}, {}, false,
            {"+a.jpg", "+index.html"}, {}, {}, {"index.html", "a.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList read;
        const publish::Plan p = publish::plan(c.local, c.pages, c.ledger, c.resendAll,
            [&read](const QString &path, QString *) -> std::optional<QByteArray> {
                read.append(path);
                return sha(path == u"index2.html" ? '2' : '0');
            });
        QStringList steps;
        qint64 bytes = 0;
        for (const publish::Step &s : p.steps) {
            steps.append((s.replace ? u'=' : u'+') + s.path);
            bytes += s.record.size;
        }
        QStringList touched;
        for (const auto &[path, record] : p.touched)
            touched.append(path);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(p.stale, c.stale);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(p.bytes, bytes);
    }
}

TEST(PublishPlan, AFileThatCannotBeReadIsNeitherSentNorForgotten)
{
    const publish::Plan p = publish::plan({{"a.jpg", 1, 1}}, {}, {{"a.jpg", Record{1, 0, sha('0')}}}, false,
        [](const QString &, QString *error) -> std::optional<QByteArray> {
            *error = QStringLiteral("読めません");
            return std::nullopt;
        });
    EXPECT_TRUE(p.steps.empty());
    EXPECT_TRUE(p.stale.isEmpty());
    ASSERT_EQ(p.unreadable.size(), 1u);
    EXPECT_EQ(p.unreadable.front().first, QStringLiteral("a.jpg"));
}

TEST(PublishPlan, TheEngineNamesEveryFileThePagesNeed)
{
    const struct
    {
        const char *name;
        int background;
        QString backgroundImage;
        bool web;
        QStringList needed;
    } cases[] = {
        {"plain", 1, {}, false, {"a.jpg", "b b.jpg", "index1.html", "index2.html"}},
        {"web copies and a background in the folder", 9, "./bg.gif", true,
            {"a.jpg", "web/a.jpg", "b b.jpg", "web/b b.jpg", "bg.gif", "index1.html", "index2.html"}},
        {"a background elsewhere", 9, "http://example.jp/bg.gif", false, {"a.jpg", "b b.jpg", "index1.html", "index2.html"}},
        {"a background outside the folder", 9, "../bg.gif", false, {"a.jpg", "b b.jpg", "index1.html", "index2.html"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        const QString folder = box.folder(QStringLiteral("album"));
        const QByteArray jpeg = jpegs::encode(jpegs::photoLike(64, 48));
        testkit::writeFile(folder + QStringLiteral("/a.jpg"), jpeg);
        testkit::writeFile(folder + QStringLiteral("/b b.jpg"), jpeg);
        testkit::writeFile(folder + QStringLiteral("/bg.gif"), "GIF89a");
        testkit::writeFile(box.path() + QStringLiteral("/bg.gif"), "GIF89a");
        album::Album a;
        a.pageName = QStringLiteral("index.html");
        a.split = 1;
        a.background = c.background;
        a.backgroundImage = c.backgroundImage;
        // 21 entries make two pages; all but two name photos that are not there.
        a.entries << QStringLiteral("a.jpg,海") << QStringLiteral("b b.jpg");
        for (int i = 0; i < 19; ++i)
            a.entries << QStringLiteral("gone%1.jpg").arg(i);
        engine::Options options;
        if (c.web)
            options.webEdge = 1024;
        EXPECT_EQ(engine::generate(a, folder, options).needed, c.needed);
    }
}

TEST(PublishLedger, ReadsWhatItWroteAndNothingElse)
{
    const QString key = QStringLiteral("sftp://u@h:0/albums/trip");
    const publish::Records records{{"a b.jpg", Record{1, 2, sha('a')}}, {"web/写真.jpg", Record{3, 4, sha('b')}}};
    const QByteArray good = publish::format(key, records);
    const struct
    {
        const char *name;
        QByteArray bytes;
        std::optional<publish::Records> expected;
    } cases[] = {
        {"round trip", good, records},
        {"another site's ledger", good, std::nullopt},
        {"a note cut short by a killed run", good + "+ 5 6 " + sha('c') + " c.j", records},
        {"notes after the last rewrite", good + "+ 5 6 " + sha('c') + " c.jpg\n- a%20b.jpg\n",
            publish::Records{{"web/写真.jpg", Record{3, 4, sha('b')}}, {"c.jpg", Record{5, 6, sha('c')}}}},
        {"malformed notes are skipped", good + "+ x 6 " + sha('c') + " c.jpg\n+ 5 6 zz c.jpg\n+ 5 6\n\n", records},
        {"not a ledger", "hello\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString which = QLatin1String(c.name) == QLatin1String("another site's ledger")
                                  ? QStringLiteral("sftp://u@h:0/albums/other")
                                  : key;
        EXPECT_EQ(publish::parse(c.bytes, which), c.expected);
    }
}

TEST(PublishLedger, NotesSurviveARunThatNeverFinishedAndLiveOutsideTheAlbum)
{
    testkit::Sandbox box;
    const QString key = QStringLiteral("ftps://u@127.0.0.1:2121/albums/trip");
    {
        publish::Ledger ledger(key);
        QString error;
        ASSERT_TRUE(ledger.note(QStringLiteral("a.jpg"), Record{1, 2, sha('a')}, &error)) << error.toStdString();
        ASSERT_TRUE(ledger.note(QStringLiteral("b.jpg"), Record{3, 4, sha('b')}, &error));
        ASSERT_TRUE(ledger.forget(QStringLiteral("a.jpg"), &error));
        // No save: the process is killed here.
    }
    publish::Ledger again(key);
    EXPECT_EQ(again.records(), (publish::Records{{"b.jpg", Record{3, 4, sha('b')}}}));
    EXPECT_TRUE(publish::stateFolder().startsWith(qEnvironmentVariable("XDG_STATE_HOME")));
    EXPECT_TRUE(publish::Ledger(QStringLiteral("ftps://u@127.0.0.1:2121/albums/other")).records().isEmpty());
}

TEST(PublishLedger, AnAlbumKeepsTheSubfolderTheUserNamed)
{
    testkit::Sandbox box;
    const QString folder = box.folder(QStringLiteral("trip"));
    QString error;
    EXPECT_EQ(publish::albumSubfolder(folder), QStringLiteral("trip"));
    ASSERT_TRUE(publish::rememberSubfolder(folder, QStringLiteral("2026 夏"), &error));
    EXPECT_EQ(publish::albumSubfolder(folder), QStringLiteral("2026 夏"));
    EXPECT_EQ(publish::albumSubfolder(box.folder(QStringLiteral("other"))), QStringLiteral("other"));
    ASSERT_TRUE(publish::rememberSubfolder(folder, QStringLiteral("trip"), &error));
    EXPECT_EQ(publish::albumSubfolder(folder), QStringLiteral("trip"));
}

TEST(PublishSite, AddressesOfTheCommandLine)
{
    const struct
    {
        const char *address;
        bool ok;
        publish::Protocol protocol;
        bool tls;
        const char *host;
        int port;
        const char *user;
        const char *folder;
    } cases[] = {
        {"sftp://kae@example.jp:2222/albums/", true, publish::Protocol::Sftp, true, "example.jp", 2222, "kae", "/albums"},
        {"ftps://kae@example.jp/", true, publish::Protocol::Ftps, true, "example.jp", 0, "kae", ""},
        {"sftp://kae@example.jp/~/albums/", true, publish::Protocol::Sftp, true, "example.jp", 0, "kae", "albums"},
        {"davs://kae@example.jp/dav/albums", true, publish::Protocol::WebDav, true, "example.jp", 0, "kae", "/dav/albums"},
        {"dav://kae@127.0.0.1:8080/albums/", true, publish::Protocol::WebDav, false, "127.0.0.1", 8080, "kae", "/albums"},
        {"dav://kae@example.jp/albums/", false, {}, {}, "", 0, "", ""},
        {"ftp://kae@example.jp/albums/", true, publish::Protocol::Ftp, true, "example.jp", 0, "kae", "/albums"},
        {"sftp://kae:secret@example.jp/", false, {}, {}, "", 0, "", ""},
        {"http://example.jp/", false, {}, {}, "", 0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        QString error;
        const std::optional<publish::Site> site = publish::parseSite(QString::fromUtf8(c.address), &error);
        ASSERT_EQ(site.has_value(), c.ok) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("secret")));
        if (!site)
            continue;
        EXPECT_EQ(site->protocol, c.protocol);
        EXPECT_EQ(site->tls, c.tls);
        EXPECT_EQ(site->host, QString::fromUtf8(c.host));
        EXPECT_EQ(site->port, c.port);
        EXPECT_EQ(site->user, QString::fromUtf8(c.user));
        EXPECT_EQ(site->folder, QString::fromUtf8(c.folder));
    }
    publish::Site site;
    site.folder = QStringLiteral("/albums");
    site.url = QStringLiteral("https://example.jp/albums");
    EXPECT_EQ(publish::remoteFolder(site, QStringLiteral("trip")), QByteArray("/albums/trip"));
    site.folder.clear();
    EXPECT_EQ(publish::remoteFolder(site, QStringLiteral("trip")), QByteArray("trip"));
    EXPECT_EQ(publish::publicAddress(site, QStringLiteral("夏 旅"), QStringLiteral("index.html")),
        QStringLiteral("https://example.jp/albums/%E5%A4%8F%20%E6%97%85/index.html"));
}

} // namespace
