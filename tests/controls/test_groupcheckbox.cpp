#include "groupcheckbox.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestGroupCheckBox final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dataDir.path().toLocal8Bit());
    }

    void governsExactlyTheIntersectingControls()
    {
        QWidget form;
        form.resize(600, 400);
        auto* group = new QGroupBox(u"节假日"_s, &form);
        group->setGeometry(100, 100, 200, 100); // x 100..299, y 100..199
        auto add = [&form](const char* name, const QRect& rect) {
            auto* button = new QPushButton(QString::fromLatin1(name), &form);
            button->setObjectName(QString::fromLatin1(name));
            button->setGeometry(rect);
            return button;
        };
        QList<QWidget*> governed{
            add("inside", QRect(120, 120, 40, 20)),
            add("overlapTop", QRect(150, 80, 40, 21)),    // bottom row y 100
            add("overlapRight", QRect(299, 150, 40, 20)), // left column x 299
            add("overlapBottom", QRect(150, 199, 40, 20)),
        };
        auto* hiddenInside = add("hiddenInside", QRect(200, 150, 30, 20));
        hiddenInside->hide();
        governed << hiddenInside;
        QList<QWidget*> free{
            add("adjoinTop", QRect(150, 79, 40, 21)),    // bottom row y 99
            add("adjoinRight", QRect(300, 150, 40, 20)), // left column x 300
            add("adjoinBottom", QRect(150, 200, 40, 20)),
            add("far", QRect(400, 300, 40, 20)),
        };
        auto* child = new QPushButton(u"child"_s, group);
        child->setObjectName(u"child"_s);
        child->setGeometry(10, 20, 40, 20);
        governed << child;
        auto* box = new CGroupCheckBox(u"下列日期不播放(节假日)"_s, &form);
        box->SetGroupBox(group);

        QCOMPARE(group->title(), QString());
        QCOMPARE(box->pos(), QPoint(110, 95));
        QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance(box->text()) + 25);
        QCOMPARE(box->governedControls(), governed);
        const auto check = [&](bool enabled) {
            for (QWidget* w : governed)
                QVERIFY2(w->isEnabled() == enabled, qPrintable(w->objectName()));
            for (QWidget* w : free)
                QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
            QVERIFY(box->isEnabled());
            QVERIFY(group->isEnabled());
            QVERIFY(hiddenInside->isHidden());
        };
        check(false);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(box->isChecked());
        check(true);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        check(false);
        box->setChecked(true);
        check(true);
    }

    void hideFlagAlsoShowsAndHides()
    {
        QWidget form;
        form.resize(400, 300);
        auto* group = new QGroupBox(&form);
        group->setGeometry(50, 50, 100, 100);
        auto* inside = new QPushButton(u"x"_s, &form);
        inside->setGeometry(60, 60, 30, 20);
        auto* box = new CGroupCheckBox(u"组"_s, &form);
        form.show();
        box->SetGroupBox(group, true);
        QVERIFY(inside->isHidden());
        QVERIFY(group->isHidden());
        box->setChecked(true);
        QVERIFY(inside->isVisible());
        QVERIFY(inside->isEnabled());
        QVERIFY(group->isVisible());
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestGroupCheckBox)
#include "test_groupcheckbox.moc"
