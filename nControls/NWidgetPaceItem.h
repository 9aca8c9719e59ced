#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <type_traits>

class NItemSubjectInfo;
class NItemTestInfo;
class NItemDeviceInfo;
class NItemUserInfo;
class NItemOAERecvInfo;
class NItemTestToONID;
class NItemPDFPicture;
class NItemReportUpload;
class NItemUploadTask;

// The content widget of every scroll area that lists item widgets. It stacks
// its items top to bottom at the usable width, with no spacing, and takes the
// sum of their heights. Pages create the items with the container as parent
// and own them; the container only places, shows and hides them. Rebuild a
// list between setAutoLayout(false) and setAutoLayout(true).
class NWidgetPaceItem : public QWidget {
    Q_OBJECT

public:
    explicit NWidgetPaceItem(QWidget *parent = nullptr);

    // Scroll area width minus 10 inside a scroll area, else own width.
    int contentWidth() const;
    void updateLayout();
    void fitItemsToWidth();
    void setAutoLayout(bool on);

    void addItem(QWidget *item, bool atFront = false);
    void addItems(const QList<QWidget *> &list);
    void removeItem(QWidget *item);
    void removeItems(const QList<QWidget *> &list);
    void clear();
    void hideAndClear();
    // The listed items, top to bottom (rows deleted meanwhile left out).
    QList<QWidget *> items() const;

    // Typed adds: each item's signal_itemResize() re-lays out the list, also
    // while automatic layout is off. Templates so this header needs only the
    // item classes' names; the caller has their full declarations.
    template <class T> void addSubjectItem(T *item, bool atFront = false)
    {
        addTyped<NItemSubjectInfo>(item, atFront);
    }
    template <class T> void addTestItem(T *item) { addTyped<NItemTestInfo>(item, false); }
    template <class T> void addDeviceItem(T *item) { addTyped<NItemDeviceInfo>(item, false); }
    template <class T> void addUserItem(T *item) { addTyped<NItemUserInfo>(item, false); }
    template <class T> void addOAERecvItem(T *item) { addTyped<NItemOAERecvInfo>(item, false); }
    template <class T> void addTestToONIDItem(T *item) { addTyped<NItemTestToONID>(item, false); }
    template <class T> void addPDFPictureItem(T *item) { addTyped<NItemPDFPicture>(item, false); }
    template <class T> void addReportUploadItem(T *item)
    {
        addTyped<NItemReportUpload>(item, false);
    }
    template <class T> void addUploadTaskItem(T *item) { addTyped<NItemUploadTask>(item, false); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    template <class Expected, class T> void addTyped(T *item, bool atFront)
    {
        static_assert(std::is_base_of<Expected, T>::value, "item of another class");
        connect(item, &T::signal_itemResize, this, &NWidgetPaceItem::updateLayout);
        addItem(item, atFront);
    }

    // Guarded, so a row deleted by its page drops out instead of dangling.
    QList<QPointer<QWidget>> itemList;
    bool autoLayout = false;
};
