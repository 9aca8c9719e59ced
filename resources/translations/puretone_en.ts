<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NPureToneTest</name>
    <message>
        <source>听力计存储了一个听力图无法记录的测试点（%1 Hz，%2 dB，模式 %3），该点未记入本次测试。请在听力计上核对。</source>
        <translation>The audiometer stored a point the audiogram cannot hold (%1 Hz, %2 dB, mode %3); it is not part of this test. Please check it on the audiometer.</translation>
    </message>
    <message>
        <source>测试点未记录</source>
        <translation>Point not recorded</translation>
    </message>
    <message>
        <source>设备信息获取失败</source>
        <translation>Device information retrieval failed</translation>
    </message>
    <message>
        <source>无法获取设备状态，请检查设备连接</source>
        <translation>Unable to obtain device status. Please check device connection</translation>
    </message>
    <message>
        <source>设备状态不在纯音测试模式，请切换</source>
        <translation>The device is not in pure-tone test mode. Please switch</translation>
    </message>
    <message>
        <source>有响应</source>
        <translation>Responding</translation>
    </message>
    <message>
        <source>无响应</source>
        <translation>not responding</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>气导</source>
        <translation>Air</translation>
    </message>
    <message>
        <source>骨导</source>
        <translation>Bone</translation>
    </message>
    <message>
        <source>声场</source>
        <translation>SPK</translation>
    </message>
    <message>
        <source>舒适阈</source>
        <translation>MCL</translation>
    </message>
    <message>
        <source>不适阈</source>
        <translation>UCL</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Freq</translation>
    </message>
    <message>
        <source>掩蔽</source>
        <translation>Masking</translation>
    </message>
    <message>
        <source>掩蔽：</source>
        <translation>Masking:</translation>
    </message>
    <message>
        <source>  录入  </source>
        <translation>  Enter  </translation>
    </message>
    <message>
        <source>  图例  </source>
        <translation>  Figure  </translation>
    </message>
    <message>
        <source>隐藏后仍使用鼠标录入</source>
        <translation>Input with mouse after hide</translation>
    </message>
    <message>
        <source>表格录入</source>
        <translation>Table Entry</translation>
    </message>
    <message>
        <source>纯音听力测试:</source>
        <translation>PT Test:</translation>
    </message>
</context>
<context>
    <name>NSpeechTest</name>
    <message>
        <source>已完成：0/100</source>
        <translation>Completed: 0/100</translation>
    </message>
    <message>
        <source>通过：0</source>
        <translation>Pass: 0</translation>
    </message>
    <message>
        <source>不通过：0</source>
        <translation>Fail: 0</translation>
    </message>
    <message>
        <source>正确率：0%</source>
        <translation>Accuracy: 0%</translation>
    </message>
    <message>
        <source>设备处于纯音测听状态</source>
        <translation>The device is in pure-tone mode</translation>
    </message>
    <message>
        <source>无法获取设备状态，请检查设备连接</source>
        <translation>Unable to obtain device status. Please check device connection</translation>
    </message>
    <message>
        <source>设备状态不在言语测试模式，请切换</source>
        <translation>The device is not in speech test mode. Please switch</translation>
    </message>
</context>
<context>
    <name>NSpeechTestChart</name>
    <message>
        <source>强度(dB SPL)</source>
        <translation>Intensity(dB SPL)</translation>
    </message>
    <message>
        <source>正确率</source>
        <translation>Rate</translation>
    </message>
</context>
<context>
    <name>NAudiometerFormEntry</name>
    <message>
        <source>气导_左</source>
        <translation>Air_L</translation>
    </message>
    <message>
        <source>气导_右</source>
        <translation>Air_R</translation>
    </message>
    <message>
        <source>骨导_左</source>
        <translation>Bone_L</translation>
    </message>
    <message>
        <source>骨导_右</source>
        <translation>Bone_R</translation>
    </message>
    <message>
        <source>声场_左</source>
        <translation>SPK_L</translation>
    </message>
    <message>
        <source>声场_右</source>
        <translation>SPK_R</translation>
    </message>
    <message>
        <source>气导</source>
        <translation>Air</translation>
    </message>
    <message>
        <source>骨导</source>
        <translation>Bone</translation>
    </message>
    <message>
        <source>声场</source>
        <translation>SPK</translation>
    </message>
    <message>
        <source>掩蔽</source>
        <translation>Masking</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>响应</source>
        <translation>Reponse</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Complete</translation>
    </message>
</context>
</TS>
