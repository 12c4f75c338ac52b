/*
 * Exercises CXmlDocumentWrapper and CXmlNodeWrapper through Qt Test. A document's root comes out
 * of AsNode and is wrapped in a CXmlNodeWrapper to walk, read and edit its children. The cases
 * check several things: null nodes and null documents answer with empty results or failure; a
 * failed load leaves a valid but empty document; insertion indexes are clamped; text is gathered
 * from descendants; and saved text survives a reload. One temporary directory, kept for the life
 * of the test object, holds the files the save and load cases write.
 */
#include "store/XmlDocumentWrapper.h"
#include "store/XmlNodeWrapper.h"

#include <QDomElement>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Lists the names of the direct children in document order, so a test can compare child order with
// a plain list; a null node yields an empty list because NumNodes is 0.
QStringList ChildNames(const CXmlNodeWrapper& node)
{
    QStringList names;
    for (int i = 0; i < node.NumNodes(); ++i)
        names.append(node.GetNode(i).nodeName());
    return names;
}

} // namespace

class TestXmlWrapper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nullNode();
    void nullDocument();
    void emptyRoot();
    void insertNode_data();
    void insertNode();
    void textAndTypes();
    void setTextReplacesContent();
    void saveAndReload();
    void saveWithoutPath();
    void loadFailure_data();
    void loadFailure();

private:
    // Shared by every test function, so each one uses its own file name; loadFailure deletes its
    // file before each row.
    QTemporaryDir m_dir;
};

void TestXmlWrapper::nullNode()
{
    CXmlNodeWrapper node;
    QVERIFY(!node.IsValid());
    QCOMPARE(node.NumNodes(), 0);
    // Even index 0 is out of range on a null node, so the result is a null QDomNode rather than a
    // crash.
    QVERIFY(node.GetNode(0).isNull());
    QCOMPARE(node.GetNodeType(), QString());
    QCOMPARE(node.GetText(), QString());
    // Setting text on a null node has no effect, as the next check shows.
    node.SetText(QStringLiteral("ignored"));
    QCOMPARE(node.GetText(), QString());
    QVERIFY(node.InsertNode(0, QStringLiteral("x")).isNull());
    QVERIFY(node.AppendNode(QStringLiteral("x")).isNull());

    // A node that no document owns cannot make new elements.
    CXmlNodeWrapper orphan{QDomElement()};
    QVERIFY(orphan.InsertNode(0, QStringLiteral("x")).isNull());
}

void TestXmlWrapper::nullDocument()
{
    const QString path = m_dir.filePath(QStringLiteral("null.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<XML><FileName>a</FileName></XML>");
    file.close();

    // Built from a null QDomDocument, so it is invalid, unlike the default-constructed wrapper in
    // emptyRoot, which is valid.
    CXmlDocumentWrapper document{QDomDocument()};
    QVERIFY(!document.IsValid());
    QVERIFY(!document.Load(path));
    QVERIFY(!document.LoadXML(QStringLiteral("<XML/>")));
    QVERIFY(document.AsNode().isNull());
    QVERIFY(!document.Save(m_dir.filePath(QStringLiteral("never.xml"))));
    // A failed Save must leave no file behind, not even an empty one.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("never.xml"))));
}

void TestXmlWrapper::emptyRoot()
{
    CXmlDocumentWrapper document;
    QVERIFY(document.IsValid());
    // A default document is valid but has no root element until something is loaded.
    QVERIFY(document.AsNode().isNull());
    QVERIFY(document.LoadXML(QStringLiteral("<XML></XML>")));
    const CXmlNodeWrapper root(document.AsNode());
    QCOMPARE(root.GetNodeType(), QStringLiteral("element"));
    QCOMPARE(root.Node().nodeName(), QStringLiteral("XML"));
    QCOMPARE(root.NumNodes(), 0);
}

void TestXmlWrapper::insertNode_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("first") << 0 << QStringList{u"new"_s, u"a"_s, u"b"_s};
    QTest::newRow("middle") << 1 << QStringList{u"a"_s, u"new"_s, u"b"_s};
    QTest::newRow("at the end") << 2 << QStringList{u"a"_s, u"b"_s, u"new"_s};
    // Indexes past the child count, here 9 with 2 children, and negative indexes both append the
    // new element after the last child.
    QTest::newRow("beyond the end") << 9 << QStringList{u"a"_s, u"b"_s, u"new"_s};
    QTest::newRow("negative") << -1 << QStringList{u"a"_s, u"b"_s, u"new"_s};
}

void TestXmlWrapper::insertNode()
{
    QFETCH(int, index);
    QFETCH(QStringList, order);
    CXmlDocumentWrapper document;
    QVERIFY(document.LoadXML(QStringLiteral("<XML><a/><b/></XML>")));
    CXmlNodeWrapper root(document.AsNode());
    const CXmlNodeWrapper inserted(root.InsertNode(index, QStringLiteral("new")));
    QCOMPARE(inserted.GetNodeType(), QStringLiteral("element"));
    QCOMPARE(inserted.Node().parentNode(), root.Node());
    QCOMPARE(ChildNames(root), order);
}

void TestXmlWrapper::textAndTypes()
{
    CXmlDocumentWrapper document;
    QVERIFY(document.LoadXML(
        QStringLiteral("<r>one<a>two<b>three</b></a><!--note--><![CDATA[<four>]]><?pi x?></r>")));
    const CXmlNodeWrapper root(document.AsNode());
    // GetText joins the text and CDATA of all descendants in document order, "one" + "two" +
    // "three" + "<four>", and leaves out the comment and the processing instruction.
    QCOMPARE(root.GetText(), QStringLiteral("onetwothree<four>"));
    QStringList types;
    for (int i = 0; i < root.NumNodes(); ++i)
        types.append(CXmlNodeWrapper(root.GetNode(i)).GetNodeType());
    QCOMPARE(types, (QStringList{u"text"_s, u"element"_s, u"comment"_s, u"cdatasection"_s,
                                 u"processinginstruction"_s}));
    QCOMPARE(CXmlNodeWrapper(root.GetNode(1)).GetText(), QStringLiteral("twothree"));
    // GetNode is null one past the last child and at -1, so out-of-range reads on either side are
    // harmless.
    QVERIFY(root.GetNode(root.NumNodes()).isNull());
    QVERIFY(root.GetNode(-1).isNull());
}

void TestXmlWrapper::setTextReplacesContent()
{
    CXmlDocumentWrapper document;
    QVERIFY(document.LoadXML(QStringLiteral("<r><a>old<b>child</b></a></r>")));
    CXmlNodeWrapper a(CXmlNodeWrapper(document.AsNode()).GetNode(0));
    // The old text and the child element b are both replaced by one text node.
    a.SetText(QStringLiteral("new"));
    QCOMPARE(a.NumNodes(), 1);
    QCOMPARE(a.GetText(), QStringLiteral("new"));
    // With empty text no text node is kept at all, so the element ends with no children.
    a.SetText(QString());
    QCOMPARE(a.NumNodes(), 0);
    QCOMPARE(a.GetText(), QString());
}

void TestXmlWrapper::saveAndReload()
{
    const QString path = m_dir.filePath(QStringLiteral("round.xml"));
    // Holds the XML special characters, a literal "]]>", accented and CJK letters, and a character
    // outside the Basic Multilingual Plane, so the round trip tests both escaping and encoding.
    const QString text = QStringLiteral("a&b<c>\"d\" 'e' ]]> \u00e9\u65e5 \U0001F600");
    {
        CXmlDocumentWrapper document;
        QVERIFY(document.LoadXML(QStringLiteral("<XML/>")));
        CXmlNodeWrapper root(document.AsNode());
        // The temporary wrapper goes away at once, but the element belongs to the document, so the
        // text is still there when the document is saved.
        CXmlNodeWrapper(root.InsertNode(0, QStringLiteral("FileName"))).SetText(text);
        QVERIFY(document.Save(path));
    }
    CXmlDocumentWrapper reloaded;
    QVERIFY(reloaded.Load(path));
    // The root's only content is the FileName element, so the root's gathered text must equal the
    // original string exactly.
    QCOMPARE(CXmlNodeWrapper(reloaded.AsNode()).GetText(), text);
}

void TestXmlWrapper::saveWithoutPath()
{
    CXmlDocumentWrapper fresh;
    QVERIFY(fresh.LoadXML(QStringLiteral("<XML/>")));
    // This document was only parsed from a string, so it has no file of its own and a Save with no
    // path fails.
    QVERIFY(!fresh.Save());

    // After a load, an empty path means the file the document came from.
    const QString path = m_dir.filePath(QStringLiteral("back.xml"));
    QVERIFY(fresh.Save(path));
    CXmlDocumentWrapper loaded;
    QVERIFY(loaded.Load(path));
    CXmlNodeWrapper(loaded.AsNode()).AppendNode(QStringLiteral("added"));
    QVERIFY(loaded.Save());
    CXmlDocumentWrapper check;
    QVERIFY(check.Load(path));
    // The one child is "added", which shows that Save() with no path wrote back to the file that
    // Load read.
    QCOMPARE(CXmlNodeWrapper(check.AsNode()).NumNodes(), 1);
}

void TestXmlWrapper::loadFailure_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    // "missing" writes no file at all, while "empty" writes a file of zero bytes.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("unclosed") << QByteArray("<XML><FileName>a</XML>") << true;
    QTest::newRow("not xml") << QByteArray("FileName=a") << true;
    QTest::newRow("cut short") << QByteArray("<XML><FileName>a</FileName><Fil") << true;
}

void TestXmlWrapper::loadFailure()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString path = m_dir.filePath(QStringLiteral("bad.xml"));
    // Removes the file left by the previous row, so the "missing" row really has no file.
    QFile::remove(path);
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile closes when it leaves this scope, so the bytes are flushed before Load reads
        // the file.
        file.write(content);
    }
    CXmlDocumentWrapper document;
    QVERIFY(document.LoadXML(QStringLiteral("<XML><old/></XML>")));
    // A failed load does not keep the earlier "<XML><old/></XML>" content: the document stays
    // valid but has no root, and it still has no path to save to.
    QVERIFY(!document.Load(path));
    QVERIFY(document.IsValid());
    QVERIFY(document.AsNode().isNull());
    QVERIFY(!document.Save());
}

// The wrapper needs no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestXmlWrapper)
#include "test_xml_wrapper.moc"
