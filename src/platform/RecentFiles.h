#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// A list of files the user opened or saved last, newest first, kept in the settings under one
// value: the File menu's recent faces, the experts' recent photographs. A file is listed once,
// by its absolute path; the oldest goes when the list is full.
class RecentFiles
{
public:
    static constexpr int kDefaultLimit = 8;

    // Without settings the list is empty and stays so.
    RecentFiles(QSettings* settings, QString value, int limit = kDefaultLimit);

    QStringList files() const;
    // The file becomes the newest.
    void add(const QString& path);
    void remove(const QString& path);
    void clear();

private:
    void store(const QStringList& files);

    QSettings* m_settings;
    QString m_value;
    int m_limit;
};

// The settings values of the lists: the face files, and the photographs of each expert.
inline constexpr char kRecentFacesValue[] = "RecentFaces";
inline constexpr char kRecentFacePhotosValue[] = "RecentFacePhotos";
inline constexpr char kRecentHairPhotosValue[] = "RecentHairstylePhotos";
