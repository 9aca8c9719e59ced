<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NHL7Communicate</name>
    <message>
        <source>返回受试者ID不一致</source>
        <translation>Inconsistent ID received</translation>
    </message>
    <message>
        <source>未找到数据</source>
        <translation>Server prompt that data not found</translation>
    </message>
    <message>
        <source>服务器提示应用错误</source>
        <translation>Server prompt that application error</translation>
    </message>
    <message>
        <source>服务器提示应用拒绝</source>
        <translation>Server prompt that application reject</translation>
    </message>
    <message>
        <source>数据中心提示错误</source>
        <translation>Data Center:error</translation>
    </message>
    <message>
        <source>数据中心提示拒绝</source>
        <translation>Data Center:reject</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>服务器回复过长</source>
        <translation>Server reply too long</translation>
    </message>
    <message>
        <source>数据中心回复过长</source>
        <translation>Data Center:reply too long</translation>
    </message>
    <message>
        <source>HL7连接失败</source>
        <translation>HL7 Connection Failed</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection Failed</translation>
    </message>
</context>
</TS>
