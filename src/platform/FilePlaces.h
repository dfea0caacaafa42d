#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct AppContext;

// Where each kind of file of Lumisage lives. The installation holds the program, the model
// faces, the shapes, the help and the catalogue's hairstyles. The user's own files (the
// gallery, the faces made with the face expert and the hairstyles added with the hairstyle
// expert) live in the install directory too when the user can write there (a per-user
// installation), and otherwise in the user's data folder, $XDG_DATA_HOME/Lumisage/: a package
// installed under /usr is read-only to its users. The program then reads both places.
//
// An object names the folders of one installation and of its user's files, as the windows use
// them. Folders come with a trailing separator, but the category folders, which come without
// one as the catalogue has always named them.
class FilePlaces
{
public:
    // Whether the running user may create files in Folder.
    using FolderCheck = std::function<bool(const QString& folder)>;
    static bool CanWriteFolder(const QString& folder);

    // The user's data folder of Lumisage, with a trailing separator: $XDG_DATA_HOME/Lumisage/,
    // by default ~/.local/share/Lumisage/. It is not made here.
    static QString UserDataFolder();

    // The folder for the user's own files of the installation in InstallDir, with a trailing
    // separator: InstallDir itself when CanWrite says it may be written, else DataFolder. This
    // is the one place that decides it; the program asks once, at start.
    static QString UserFilesFolder(const QString& installDir, const QString& dataFolder,
                                   const FolderCheck& canWrite = CanWriteFolder);

    // Makes Folder and its parents when missing; true when it is there afterwards.
    static bool MakeFolder(const QString& folder);

    // UserDir empty: the user's files live in the install directory.
    explicit FilePlaces(const QString& installDir, const QString& userDir = QString());
    explicit FilePlaces(const AppContext& context);

    // True when the user's files lie apart from the installation, which the user cannot change.
    bool apart() const { return m_userDir != m_installDir; }
    QString installDir() const { return m_installDir; }
    QString userDir() const { return m_userDir; }

    // The gallery: the folder its pictures are written to and the strip shows.
    QString galleryFolder() const;
    // The folders whose numbered pictures a new gallery number counts past: the gallery and,
    // apart, the installation's own "Preview".
    QStringList galleryNumberFolders() const;

    // The installation's faces folder, with the model faces.
    QString modelFacesFolder() const;
    // The folder the face expert saves into and the open face dialog browses first.
    QString userFacesFolder() const;

    // A hairstyle category's folder (1..5) in the installation; for any other number the
    // install directory itself, as the catalogue treats a folder typed in.
    QString hairFolder(int category) const;
    // The category's folder the hairstyle expert writes into.
    QString userHairFolder(int category) const;
    // The folders the catalogue of a category shows, in order: the installation's, then the
    // user's when apart.
    QStringList hairFolders(int category) const;
    // The numbered hairstyle ("007.jpg") of a category: the first of hairFolders() holding it,
    // else its place in the installation.
    QString hairstyleFile(int category, int number) const;

    // True when Path is a file of a read-only installation: apart and inside the install
    // directory. Such files cannot be deleted or changed by the user.
    bool isShipped(const QString& path) const;

private:
    QString m_installDir;
    QString m_userDir;
};
