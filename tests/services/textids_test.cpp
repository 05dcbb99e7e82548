/*
 * Ties the numeric text constants in txt to the English wording in the language source. One table
 * pairs each listed constant with its expected text, and both tests walk through it. The first
 * reads the source and compares the wording found under each number; the second needs no source
 * and checks that no number occurs twice. Together they catch a constant that points to the wrong
 * text and two constants that point to the same one. A constant without a row in the table is
 * covered by neither test, so a new one needs its row here.
 */
#include "shared/services/languagetablewriter.h"
#include "shared/services/textids.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

// One row of the table. Rows are independent of each other, so their order does not matter and a
// new one can go anywhere.
struct NamedText {
    // Held as an int, while the source is keyed by 16-bit numbers, so the lookup below has to
    // convert it. The number is also what the failure messages print, since the name of the
    // constant is not kept.
    int number;
    // Compared character by character, so trailing blanks and colons count: "Settings " and
    // "Position: " end in a blank, and dropping it would fail the test. Equal wording in two rows
    // is allowed, as with "Zone" for zone and zonePage, or "Distance:" for distance and
    // multiCarryDistance.
    QString english;
};

// Every named text with the English wording its name stands for. A name that drifts away from
// its text, or a text that is reworded into something else, fails here.
const NamedText namedTexts[] = {
    {txt::languageName, u"English"_s},
    {txt::settingsCaption, u"Settings "_s},
    {txt::headline, u"Headline"_s},
    {txt::save, u"Save"_s},
    {txt::cancel, u"Cancel"_s},
    {txt::directories, u"Directories"_s},
    {txt::zones, u"Zones"_s},
    {txt::autostart, u"Autostart"_s},
    {txt::programFolder, u"Program folder"_s},
    {txt::dataFolder, u"Data folder"_s},
    {txt::zone, u"Zone"_s},
    {txt::comPort, u"COM port"_s},
    {txt::history, u"History"_s},
    {txt::programmer, u"Programmer"_s},
    {txt::view3d, u"3D View"_s},
    {txt::changeLanguage, u"Change Language"_s},
    {txt::setPlantClocks, u"Set the clocks of the plant"_s},
    {txt::handOutTans, u"Hand out transport numbers (TAN)"_s},
    {txt::language, u"Language"_s},
    {txt::options, u"Options"_s},
    {txt::selectValidDataFolder, u"Please select a valid data folder!"_s},
    {txt::localDataFolder, u"Local data folder"_s},
    {txt::allowSlotCancelling, u"Allow cancelling of station slots"_s},
    {txt::transportTimeLimit, u"Transport time limit"_s},
    {txt::cc, u"CC"_s},
    {txt::zonesCannotShareCc, u"Zones on different ports cannot share one CC!"_s},
    {txt::password, u"Password"_s},
    {txt::transparentProgrammer, u"Transparent programmer when inactive"_s},
    {txt::security, u"Security"_s},
    {txt::device, u"Device"_s},
    {txt::minutes, u"min"_s},
    {txt::sendErrorMails, u"Send error e-mails"_s},
    {txt::smtpServer, u"SMTP server"_s},
    {txt::smtpPort, u"SMTP port"_s},
    {txt::sendPagerMessages, u"Send pager messages"_s},
    {txt::pagerNumber, u"Pager number"_s},
    {txt::messageText, u"Message text"_s},
    {txt::eMail, u"E-mail"_s},
    {txt::smtpUser, u"SMTP user"_s},
    {txt::smtpPassword, u"SMTP password"_s},
    {txt::recipientAddress, u"Recipient address"_s},
    {txt::pager, u"Pager"_s},
    {txt::general, u"General"_s},
    {txt::senderAddress, u"Sender address"_s},
    {txt::verifyMailCertificate, u"Verify the mail server's certificate"_s},
    {txt::senderName, u"Sender name"_s},
    {txt::morvekCounter, u"Morvek Counter"_s},
    {txt::properties, u"Properties"_s},
    {txt::centralControlNr, u"Central Control Nr.:"_s},
    {txt::centralControlPage, u"Central Control"_s},
    {txt::zonePage, u"Zone"_s},
    {txt::stationPage, u"Station"_s},
    {txt::diverterPage, u"Diverter"_s},
    {txt::generalPage, u"General"_s},
    {txt::graphicsPage, u"Graphics"_s},
    {txt::xAxis, u"X-Axis:"_s},
    {txt::step, u"Step:"_s},
    {txt::displayDeviceInGraphics, u"Display Device in Graphics"_s},
    {txt::zoneColour, u"Zone Color:"_s},
    {txt::position, u"Position: "_s},
    {txt::rotation, u"Rotation: "_s},
    {txt::waypoints, u"WayPoints: "_s},
    {txt::graphicsOthers, u"Others: "_s},
    {txt::tsA, u"TS A"_s},
    {txt::displayTs, u"Display TS:"_s},
    {txt::name, u"Name:"_s},
    {txt::showName, u"Show Name"_s},
    {txt::loadFloorPicture, u"Load Floor Pic"_s},
    {txt::floorPictureSaved, u"Floor picture loaded and saved."_s},
    {txt::useFloorBmp, u"Use Floor BMP"_s},
    {txt::languageLabel, u"Language:"_s},
    {txt::signalsGroup, u"Signals:"_s},
    {txt::digits, u"Digits:"_s},
    {txt::printer, u"Printer:"_s},
    {txt::others, u"Others:"_s},
    {txt::menuLanguage, u"Menu:"_s},
    {txt::stationLanguage, u"Station:"_s},
    {txt::fireInput, u"Fire Input:"_s},
    {txt::fireAction, u"Fire Action:"_s},
    {txt::alarmInput, u"Alarm Input:"_s},
    {txt::alarmAction, u"Alarm Action:"_s},
    {txt::remoteRelayDevice, u"Remote Relay Device:"_s},
    {txt::remoteRelayOutput, u"Remote Relay Output:"_s},
    {txt::protocolShort, u"Protocol short"_s},
    {txt::protocolLong, u"Protocol long"_s},
    {txt::paperContinuous, u"Paper continuous"_s},
    {txt::paperSheet, u"Paper Sheet"_s},
    {txt::printerLines, u"Lines:"_s},
    {txt::emptyCarrierMode, u"Empty Carrier Mode:"_s},
    {txt::ccMode, u"CC Mode (Master/Slave):"_s},
    {txt::powerForMotors, u"Power for Motors:"_s},
    {txt::historyOn, u"History on"_s},
    {txt::canLongframe, u"CAN Longframe"_s},
    {txt::rootDevice, u"Root-Device:"_s},
    {txt::segmentNumber, u"Seg.Nr.:"_s},
    {txt::runMode, u"Run Mode:"_s},
    {txt::aErrorStopsSystem, u"A-Error stops System"_s},
    {txt::bErrorEnabled, u"B-Error Enabled"_s},
    {txt::pollerSensitive, u"Poller Sensitive"_s},
    {txt::stationManagedByCc, u"Station managed by CC"_s},
    {txt::itmAlarm, u"ITM-Alarm"_s},
    {txt::blowerType, u"Blower-Type:"_s},
    {txt::blowerDevice, u"Blower Device:"_s},
    {txt::gu, u"GU:"_s},
    {txt::mz, u"MZ:"_s},
    {txt::motorPort, u"Motor Port:"_s},
    {txt::offTime, u"Off Time:"_s},
    {txt::afterTime, u"After Time:"_s},
    {txt::spFactor, u"SP-Factor:"_s},
    {txt::freqHighSpeed, u"Freq. High-Speed:"_s},
    {txt::blowerCapabilities, u"Blower Capabilities:"_s},
    {txt::threePhaseInput, u"3-Phase Input:"_s},
    {txt::multiCarry, u"Multi Carry:"_s},
    {txt::carriers, u"Carriers:"_s},
    {txt::multiCarryDistance, u"Distance:"_s},
    {txt::carrierMax, u"Carrier Max.:"_s},
    {txt::overbook, u"Overbook"_s},
    {txt::deviceBefore, u"Device before:"_s},
    {txt::directionAtDeviceBefore, u"Direction at Dev. before:"_s},
    {txt::distance, u"Distance:"_s},
    {txt::orientToBlower, u"Orient. to blower:"_s},
    {txt::traffic, u"Traffic:"_s},
    {txt::userState, u"User State:"_s},
    {txt::sendOptions, u"Send Options"_s},
    {txt::sendCommand, u"Send Command:"_s},
    {txt::dialMode, u"Dial Mode:"_s},
    {txt::sendRfidMode, u"RFID Mode:"_s},
    {txt::quickDial, u"Quick Dial:"_s},
    {txt::defaultKey, u"Default Key:"_s},
    {txt::receiveOptions, u"Receive Options"_s},
    {txt::brakeDelaySlots, u"Brake Delay Slot 0-2:"_s},
    {txt::brakeDevice, u"Brake Device:"_s},
    {txt::brakeSwitchSlots, u"Brake Switch Slot 0-2:"_s},
    {txt::redirectionIf, u"Redirection if:"_s},
    {txt::redirectionDestination, u"Redirection Destination:"_s},
    {txt::arrivalSignal, u"Arrival Signal:"_s},
    {txt::fullBasketAlert, u"Full Basket Alert:"_s},
    {txt::receiveRfidMode, u"RFID Mode:"_s},
    {txt::sendModeSlots, u"Send Mode Slot 0-2:"_s},
    {txt::sendActionSlots, u"Send Action Slot 0-2:"_s},
    {txt::receiveMode, u"Receive Mode:"_s},
    {txt::receiveAction, u"Receive Action:"_s},
    {txt::group, u"Group:"_s},
    {txt::returnTime, u"Return Time:"_s},
    {txt::secure, u"Secure"_s},
    {txt::otherOptions, u"Other Options"_s},
    {txt::sendSpeed, u"Send-Speed:"_s},
    {txt::receiveSpeed, u"Receive-Speed:"_s},
    {txt::sendPriority, u"Send-Priority:"_s},
    {txt::receivePriority, u"Receive-Priority:"_s},
    {txt::priorityTime, u"Priority Time:"_s},
    {txt::emptyCarrier, u"Empty Carrier:"_s},
    {txt::emptyAccount, u"Empty Account:"_s},
    {txt::ventilation, u"Ventilation:"_s},
    {txt::turnDevice, u"Turn-Device:"_s},
    {txt::sensorDirection, u"Sensor Direction (suck/blow):"_s},
    {txt::errorStrategy, u"Error Strategy:"_s},
    {txt::powerSupply, u"Power Supply:"_s},
    {txt::motorParameter, u"Motor Parameter:"_s},
    {txt::motorType, u"Type:"_s},
    {txt::motorFast, u"Fast:"_s},
    {txt::motorDelay, u"Delay-Time:"_s},
    {txt::motorSlow, u"Slow:"_s},
    {txt::equipped, u"Equipped:"_s},
    {txt::slotsOfBuffer, u"Slots of Buffer:"_s},
    {txt::transfer, u"Transfer"_s},
    {txt::neighborZone, u"Neighbor Zone:"_s},
    {txt::neighborDevice, u"Neighbor Device:"_s},
    {txt::homePosition, u"Home Position:"_s},
    {txt::listUnknown, u"???"_s},
    {txt::listNone, u"----"_s},
};

} // namespace

TEST(TextIds, EachNameStandsForItsEnglishText) {
    // The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
    const LanguageTextSource english =
        readLanguageTextSource(QStringLiteral(ZELVA_LANGUAGE_SOURCE));
    // Stops here if the source did not read without errors. Otherwise one faulty line could show
    // up below as many missing or wrong texts and hide the real cause.
    ASSERT_TRUE(english.errors.empty());
    for (const NamedText& named : namedTexts) {
        // The cast matches the 16-bit key and would wrap silently above 65535: 65537 would look up
        // text 1. Numbers in the table must therefore stay within that range.
        const auto found = english.texts.find(static_cast<uint16_t>(named.number));
        // This check has to end the test rather than just record a failure, because the next line
        // reads through the iterator and the end iterator must not be dereferenced. As a result,
        // only the first missing number is reported in a run.
        ASSERT_NE(found, english.texts.end()) << "no text " << named.number;
        // A wrong wording does not end the loop, so one run lists all the differences up to the
        // first missing number. Both sides become std::string so that a failure prints readable
        // text.
        EXPECT_EQ(found->second.toStdString(), named.english.toStdString())
            << "text " << named.number;
    }
}

// Two names may share a wording but not a number. If they shared a number, rewording the text for
// one place would change the other as well, and the comparison above would not notice as long as
// both rows expect the same words.
TEST(TextIds, NoTwoNamesShareAText) {
    QSet<int> numbers;
    for (const NamedText& named : namedTexts) {
        // The lookup has to come before the insert; the other way round, each number would find
        // itself and every row would fail. The loop goes on after a failure, so a number used by
        // three rows is reported twice, once for each repeat.
        EXPECT_FALSE(numbers.contains(named.number)) << "text " << named.number << " named twice";
        numbers.insert(named.number);
    }
}
