#include "XmlDocumentWrapper.h"

#include <QDomDocumentType>
#include <QFile>
#include <QSaveFile>

namespace {

// A document that exists but holds nothing yet (a default QDomDocument is a null one).
QDomDocument EmptyDocument()
{
    return QDomDocument(QDomDocumentType());
}

} // namespace

CXmlDocumentWrapper::CXmlDocumentWrapper() : m_document(EmptyDocument()) {}

CXmlDocumentWrapper::CXmlDocumentWrapper(const QDomDocument& document) : m_document(document) {}

bool CXmlDocumentWrapper::IsValid() const
{
    return !m_document.isNull();
}

bool CXmlDocumentWrapper::Load(const QString& path)
{
    if (m_document.isNull())
        return false;
    QFile file(path);
    // Reading the bytes first (rather than handing the parser the device) lets the parser
    // see a byte-order mark and pick the encoding from it.
    if (!file.open(QIODevice::ReadOnly)) {
        m_document = EmptyDocument();
        return false;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError || !m_document.setContent(content)) {
        m_document = EmptyDocument();
        return false;
    }
    m_loadedFrom = path;
    return true;
}

bool CXmlDocumentWrapper::LoadXML(const QString& text)
{
    if (m_document.isNull())
        return false;
    if (!m_document.setContent(text)) {
        m_document = EmptyDocument();
        return false;
    }
    return true;
}

QDomNode CXmlDocumentWrapper::AsNode() const
{
    return m_document.documentElement();
}

bool CXmlDocumentWrapper::Save(const QString& path) const
{
    const QString target = path.isEmpty() ? m_loadedFrom : path;
    if (m_document.isNull() || target.isEmpty())
        return false;
    // The new content goes to a temporary file beside the target, is flushed to the disk and
    // only then renamed over the target, so that a crash or a full disk never leaves a
    // truncated file where the old one was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = m_document.toByteArray(1);
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
